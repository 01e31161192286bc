#pragma once
// Strings that are read together and kept together in one block of UTF-16,
// each an implicitly shared QString over its part of it, zero-terminated as
// every QString is: one allocation instead of one per string (the snapshot
// puts a segment's names and notes there, in the order a search reads them,
// see VLMLoadedSearchText.h; a transaction the identifiers of the objects it
// inserts). A string changed later detaches from the block as any shared
// string does; the block goes with the last string (or record) over it.

#include <QString>

class VLMTextBlock {
public:
    // Room for `units` code units, each string's terminating zero included.
    bool open(qint64 units)
    {
        units_ = units;
        used_ = 0;
        block_ = QString::DataPointer();
        if (units == 0)
            return true;
        auto [header, data] = QTypedArrayData<char16_t>::allocate(qsizetype(units));
        if (!header)
            return false;
        block_ = QString::DataPointer(header, data, 0); // the block's own reference
        return true;
    }
    // Where the next string of `n` (> 0) code units goes; none when the block has no room.
    char16_t* place(qsizetype n)
    {
        if (n <= 0 || n >= units_ - used_ + 1)
            return nullptr;
        char16_t* at = block_.data() + used_;
        at[n] = u'\0';
        used_ += n + 1;
        return at;
    }
    QString string(char16_t* at, qsizetype n)
    {
        block_.d_ptr()->ref();
        return QString(QString::DataPointer(block_.d_ptr(), at, n));
    }
    bool full() const { return used_ == units_; }
    QString::DataPointer release() { return std::move(block_); }

private:
    QString::DataPointer block_;
    qint64 units_ = 0, used_ = 0;
};
