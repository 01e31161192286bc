/*
 * Walks the object graph of a binary property list without building any values, and stops with a
 * translated sentence at the first broken rule. The trailer is read first, since its sizes and
 * offsets bound the later reads. From the top object, each reachable object is then inspected
 * once, while containers wait on an explicit stack for their children. Heights and expanded sizes
 * are kept per object, so a shared object is counted again without being walked again.
 */
#include "Platform/BinaryPropertyList.h"

#include "Platform/Tr.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace platform {

namespace {

constexpr quint64 HeaderSize = 8;   // "bplist00"
constexpr quint64 TrailerSize = 32; // 6 unused bytes, offset size, reference size, 3 × 64-bit counts

// Object markers: the high four bits give the type, the low four a size or count.
enum : unsigned {
    MarkerSimple = 0x0, // 0x08 false, 0x09 true (null and fill are not property-list values)
    MarkerInteger = 0x1,
    MarkerReal = 0x2,
    MarkerDate = 0x3,
    MarkerData = 0x4,
    MarkerASCII = 0x5,
    MarkerUTF16 = 0x6,
    MarkerUID = 0x8,
    MarkerArray = 0xA,
    MarkerDictionary = 0xD,
};

// Holds a bare pointer into the caller's bytes, so the data must outlive it. The helpers depend on
// the trailer fields, which run fills before it calls them.
class Validator {
public:
    Validator(const QByteArray& data, int maximumDepth)
        : bytes_(reinterpret_cast<const unsigned char*>(data.constData())), size_(quint64(data.size())),
          maximumDepth_(maximumDepth)
    {
    }

    bool run();
    QString reason;

private:
    struct Container {
        quint64 object = 0;
        quint64 refsAt = 0;   // the references: a dictionary's keys, then its values
        quint64 refCount = 0; // a dictionary has two per entry
        quint64 keyCount = 0; // the first keyCount references must name strings
        quint64 next = 0;
        int height = 0;       // of the tallest child seen so far, plus one
        quint64 expanded = 1; // nodes of the subtree once libplist has copied shared objects
    };

    bool fail(const QString& why)
    {
        reason = why;
        return false;
    }

    // Makes no bounds check, so the caller must know that the bytes exist. Bytes 01 02 give 258; a
    // width above 8 would shift the first bytes out.
    quint64 readBE(quint64 at, unsigned width) const
    {
        quint64 value = 0;
        for (unsigned i = 0; i < width; ++i)
            value = (value << 8) | bytes_[at + i];
        return value;
    }

    // Whether `count` items of `unit` bytes fit between `at` and the offset table.
    bool fits(quint64 at, quint64 count, quint64 unit) const { return at <= objectsEnd_ && count <= (objectsEnd_ - at) / unit; }

    // Needs object to be below objectCount_, which run checks for the top object and for each
    // reference beforehand. An offset equal to objectsEnd_ is refused, so the marker byte can be
    // read without another check.
    bool offsetOf(quint64 object, quint64* out)
    {
        const quint64 offset = readBE(tableOffset_ + object * offsetSize_, offsetSize_);
        if (offset < HeaderSize || offset >= objectsEnd_)
            return fail(Tr::tr("An object lies outside the object table."));
        *out = offset;
        return true;
    }

    // The count after a marker: its low four bits, or 0xF and an integer object.
    bool countAfter(unsigned marker, quint64* at, quint64* count)
    {
        if ((marker & 0x0F) != 0x0F) {
            *count = marker & 0x0F;
            return true;
        }
        // Only integers of 1, 2, 4 or 8 bytes are taken as a length. After marker 0x5F, bytes 10
        // 14 give width 1 and count 20, and at moves on by 2 to the first character.
        if (*at >= objectsEnd_ || (bytes_[*at] >> 4) != MarkerInteger || (bytes_[*at] & 0x0F) > 3)
            return fail(Tr::tr("An object’s length is damaged."));
        const unsigned width = 1u << (bytes_[*at] & 0x0F);
        if (!fits(*at + 1, width, 1))
            return fail(Tr::tr("An object’s length is damaged."));
        *count = readBE(*at + 1, width);
        *at += 1 + width;
        return true;
    }

    // Checks one object. A leaf is checked whole; a container fills `out`.
    bool inspect(quint64 object, bool* isContainer, Container* out);
    bool isString(quint64 object, bool* out);

    const unsigned char* bytes_;
    quint64 size_;
    int maximumDepth_;
    unsigned offsetSize_ = 0, refSize_ = 0;
    quint64 objectCount_ = 0, top_ = 0, tableOffset_ = 0, objectsEnd_ = 0;
};

// Sets isContainer only once a collection's whole reference array is known to fit; the references
// themselves are left for run to check.
bool Validator::inspect(quint64 object, bool* isContainer, Container* out)
{
    *isContainer = false;
    quint64 offset = 0;
    if (!offsetOf(object, &offset))
        return false;
    const unsigned marker = bytes_[offset];
    const unsigned info = marker & 0x0F;
    quint64 at = offset + 1;
    quint64 count = 0;
    switch (marker >> 4) {
    case MarkerSimple:
        if (marker == 0x08 || marker == 0x09)
            return true;
        return fail(Tr::tr("The property list holds a null or an unknown value."));
    case MarkerInteger: {
        if (info > 4 || !fits(at, 1u << info, 1))
            return fail(Tr::tr("An integer is damaged."));
        if (info == 4) {
            // libplist keeps the low 64 bits; only a value they hold whole is read.
            const quint64 high = readBE(at, 8), low = readBE(at + 8, 8);
            // The high half must be the sign extension of the low half. For 2 to the power 63, low
            // has its top bit set but high is 0, so the value is refused; -1 has all bits set in
            // both halves and passes.
            const bool negative = low >> 63;
            if (high != (negative ? ~quint64(0) : 0))
                return fail(Tr::tr("An integer does not fit in 64 bits."));
        }
        return true;
    }
    case MarkerReal:
        if ((info != 2 && info != 3) || !fits(at, 1u << info, 1))
            return fail(Tr::tr("A real number is damaged."));
        return true;
    case MarkerDate: {
        if (info != 3 || !fits(at, 8, 1))
            return fail(Tr::tr("A date is damaged."));
        const quint64 bits = readBE(at, 8);
        double seconds = 0;
        // readBE has put the bits in numeric order, and copying them reads them as a double
        // without pointer aliasing. NaN compares false with both limits below, so it takes
        // isfinite to refuse it.
        std::memcpy(&seconds, &bits, sizeof seconds);
        // libplist hands dates out as 32-bit seconds (converting any other
        // double is undefined), and the writer takes whole 32-bit seconds.
        if (!std::isfinite(seconds) || seconds < -2147483648.0 || seconds > 2147483647.0)
            return fail(Tr::tr("A date is out of the range a property list can hold."));
        return true;
    }
    case MarkerData:
        if (!countAfter(marker, &at, &count))
            return false;
        if (!fits(at, count, 1))
            return fail(Tr::tr("A data object runs past the end of the objects."));
        return true;
    case MarkerASCII:
        if (!countAfter(marker, &at, &count))
            return false;
        if (!fits(at, count, 1))
            return fail(Tr::tr("A string runs past the end of the objects."));
        for (quint64 i = 0; i < count; ++i) {
            if (bytes_[at + i] == 0)
                return fail(Tr::tr("A string holds a NUL character."));
            if (bytes_[at + i] >= 0x80)
                return fail(Tr::tr("An ASCII string holds a byte that is not ASCII."));
        }
        return true;
    case MarkerUTF16: {
        if (!countAfter(marker, &at, &count))
            return false;
        if (!fits(at, count, 2))
            return fail(Tr::tr("A string runs past the end of the objects."));
        if (count == 0) // libplist refuses it; writers use an empty ASCII string
            return fail(Tr::tr("A UTF-16 string is empty."));
        for (quint64 i = 0; i < count; ++i) {
            const unsigned unit = unsigned(readBE(at + 2 * i, 2));
            if (unit == 0)
                return fail(Tr::tr("A string holds a NUL character."));
            if (unit >= 0xD800 && unit <= 0xDBFF) {
                // A high surrogate in the last place gets 0 as its partner and fails the range
                // test. D83D DE00 passes, and the extra increment keeps DE00 from being judged
                // alone.
                const unsigned low = i + 1 < count ? unsigned(readBE(at + 2 * (i + 1), 2)) : 0;
                if (low < 0xDC00 || low > 0xDFFF)
                    return fail(Tr::tr("A string holds an unpaired surrogate."));
                ++i;
            } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
                return fail(Tr::tr("A string holds an unpaired surrogate."));
            }
        }
        return true;
    }
    case MarkerUID:
        return fail(Tr::tr("The property list holds an archived object reference."));
    case MarkerArray:
    case MarkerDictionary: {
        if (!countAfter(marker, &at, &count))
            return false;
        const bool dictionary = (marker >> 4) == MarkerDictionary;
        // fits divides the remaining room instead of multiplying the count, so a huge count cannot
        // wrap round. Passing it also bounds count enough for the doubling below.
        if (!fits(at, count, quint64(refSize_) * (dictionary ? 2 : 1)))
            return fail(Tr::tr("A collection runs past the end of the objects."));
        *isContainer = true;
        out->object = object;
        out->refsAt = at;
        out->refCount = dictionary ? 2 * count : count;
        out->keyCount = dictionary ? count : 0;
        return true;
    }
    default:
        return fail(Tr::tr("The property list holds an object of a type property lists do not hold (0x%1).")
                        .arg(marker, 2, 16, QLatin1Char('0')));
    }
}

// Looks at the type alone, which is enough to refuse a wrong key; run still has the string
// inspected in full when it is first reached.
bool Validator::isString(quint64 object, bool* out)
{
    quint64 offset = 0;
    if (!offsetOf(object, &offset))
        return false;
    const unsigned type = bytes_[offset] >> 4;
    *out = type == MarkerASCII || type == MarkerUTF16;
    return true;
}

bool Validator::run()
{
    // The size test comes first so that memcmp has eight bytes to read and the subtraction below
    // cannot wrap.
    if (size_ < HeaderSize + TrailerSize || std::memcmp(bytes_, "bplist00", HeaderSize) != 0)
        return fail(Tr::tr("The binary property list is too short."));
    const quint64 trailer = size_ - TrailerSize;
    offsetSize_ = bytes_[trailer + 6];
    refSize_ = bytes_[trailer + 7];
    objectCount_ = readBE(trailer + 8, 8);
    top_ = readBE(trailer + 16, 8);
    tableOffset_ = readBE(trailer + 24, 8);
    if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8)
        return fail(Tr::tr("The binary property list’s trailer is damaged."));
    // offsetSize_ is known to be non-zero by now, so the division is valid. With the trailer at
    // 100, the table at 80 and 2-byte offsets, at most 10 objects are accepted. The limit also
    // keeps the arrays below from having more elements than the file has bytes.
    if (objectCount_ == 0 || top_ >= objectCount_ || tableOffset_ < HeaderSize || tableOffset_ > trailer
        || objectCount_ > (trailer - tableOffset_) / offsetSize_)
        return fail(Tr::tr("The binary property list’s offset table is damaged."));
    objectsEnd_ = tableOffset_;

    // Post-order walk from the top object without recursion. Each object is
    // checked once; what it adds up to (height, expanded size) is kept for the
    // next reference to it.
    enum : quint8 { Unseen, OnPath, Done };
    std::vector<quint8> state(size_t(objectCount_), Unseen);
    std::vector<quint32> height(size_t(objectCount_), 0);
    std::vector<quint64> expanded(size_t(objectCount_), 0);
    constexpr quint64 Saturated = quint64(1) << 62;
    // Both operands are at most 2 to the power 62, so the sum cannot wrap before it is capped.
    auto add = [](quint64 a, quint64 b) { return a + b >= Saturated ? Saturated : a + b; };
    quint64 references = 0; // in the distinct containers reached
    std::vector<Container> path;

    // depth is the number of containers above the object. A leaf is Done at once; a container goes
    // on the stack and is finished by the loop, so the caller looks at the state to tell which
    // happened.
    auto enter = [&](quint64 object, size_t depth) -> bool {
        bool isContainer = false;
        Container container;
        if (!inspect(object, &isContainer, &container))
            return false;
        if (int(depth) > maximumDepth_)
            return fail(Tr::tr("The property list is nested too deeply."));
        if (!isContainer) {
            state[size_t(object)] = Done;
            height[size_t(object)] = 0;
            expanded[size_t(object)] = 1;
            return true;
        }
        state[size_t(object)] = OnPath;
        references = add(references, container.refCount);
        path.push_back(container);
        return true;
    };

    if (!enter(top_, 0))
        return false;
    while (!path.empty()) {
        Container& c = path.back();
        if (c.next < c.refCount) {
            const quint64 child = readBE(c.refsAt + c.next * refSize_, refSize_);
            const bool isKey = c.next < c.keyCount;
            // Advanced before the child is entered, because enter may grow path and leave c
            // dangling.
            ++c.next;
            if (child >= objectCount_)
                return fail(Tr::tr("A reference names no object."));
            if (isKey) {
                bool string = false;
                if (!isString(child, &string))
                    return false;
                if (!string)
                    return fail(Tr::tr("A dictionary key is not a string."));
            }
            switch (state[size_t(child)]) {
            // OnPath marks exactly the containers still on the stack, so the child is this
            // container or one that encloses it.
            case OnPath:
                return fail(Tr::tr("An object contains itself."));
            case Unseen:
                if (!enter(child, path.size()))
                    return false;
                if (state[size_t(child)] == OnPath)
                    continue; // its children come first
                break;
            case Done:
                break;
            }
            // `c` may have moved when a child was entered; the child is done here.
            Container& parent = path.back();
            parent.height = std::max(parent.height, int(height[size_t(child)]) + 1);
            parent.expanded = add(parent.expanded, expanded[size_t(child)]);
            continue;
        }
        // Copied because pop_back destroys the element that c refers to.
        const Container finished = c;
        path.pop_back();
        state[size_t(finished.object)] = Done;
        height[size_t(finished.object)] = quint32(finished.height);
        expanded[size_t(finished.object)] = finished.expanded;
        // After the pop, path.size() is this container's depth. enter checks only the depth of a
        // first visit, so this catches a shared subtree reused lower down: height 4 at depth 5
        // reaches level 9 and fails a limit of 8.
        if (finished.height + int(path.size()) > maximumDepth_)
            return fail(Tr::tr("The property list is nested too deeply."));
        // A container entered from the loop adds its totals to its parent here; leaves and objects
        // already Done add theirs in the branch above.
        if (!path.empty()) {
            Container& parent = path.back();
            parent.height = std::max(parent.height, finished.height + 1);
            parent.expanded = add(parent.expanded, finished.expanded);
        }
    }
    // Without shared containers the expanded size is exactly references + 1. If the top refers
    // twice to one array of 10 leaves, there are 12 references but 1 + 11 + 11 = 23 nodes, so 10
    // count against the allowance.
    if (expanded[size_t(top_)] > add(add(references, 1), BinaryPropertyList::MaximumSharedExpansion))
        return fail(Tr::tr("The property list refers to the same objects so often that reading it would exhaust memory."));
    return true;
}

} // namespace

bool BinaryPropertyList::validate(const QByteArray& data, int maximumDepth, QString* outReason)
{
    Validator validator(data, maximumDepth);
    if (validator.run())
        return true;
    if (outReason)
        *outReason = validator.reason;
    return false;
}

} // namespace platform
