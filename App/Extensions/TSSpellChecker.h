#pragma once
// Spelling by hunspell with a dictionary installed on the machine: the one for
// the locale (de_AT, else any de_*), else en_US. Without a dictionary the
// checker is simply unavailable: every word counts as correct and nothing is
// reported as an error.

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <memory>

class Hunspell;

namespace velloc {

class TSSpellChecker {
public:
    struct WordRange {
        int start = 0;
        int length = 0;
        bool operator==(const WordRange&) const = default;
    };

    // Looks for "<name>.aff" and "<name>.dic" in the folders, in order.
    explicit TSSpellChecker(const QStringList& dictionaryFolders = defaultDictionaryFolders(), const QLocale& locale = QLocale::system());
    ~TSSpellChecker();
    TSSpellChecker(const TSSpellChecker&) = delete;
    TSSpellChecker& operator=(const TSSpellChecker&) = delete;

    // $XDG_DATA_HOME/hunspell, then /usr/share/hunspell.
    static QStringList defaultDictionaryFolders();

    bool isAvailable() const { return hunspell_ != nullptr; }
    // "en_US"; empty when unavailable.
    const QString& dictionaryName() const { return dictionaryName_; }

    bool isWordCorrect(const QString& word) const;
    // The words of the text the dictionary does not know, in order.
    QList<WordRange> misspelledWordRanges(const QString& text) const;

private:
    QByteArray encoded(const QString& word) const;

    std::unique_ptr<Hunspell> hunspell_;
    QString dictionaryName_;
    QString encoding_;
};

} // namespace velloc
