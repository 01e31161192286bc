/*
 * Finds misspelled words with one Hunspell dictionary, chosen once in the constructor. Candidate
 * names are tried in order of preference across the folders, and the first complete dictionary is
 * loaded together with its encoding, into which words are converted before each check. If none is
 * found hunspell_ stays null, and every word then counts as correct.
 */
#include "App/Extensions/TSSpellChecker.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QTextBoundaryFinder>

#include <hunspell.hxx>

namespace velloc {

namespace {

// Both files are required: Hunspell reads the affix rules from .aff and the words from .dic.
bool isDictionaryIn(const QString& folder, const QString& name)
{
    const QDir dir(folder);
    const QFileInfo aff(dir.filePath(name + QStringLiteral(".aff")));
    const QFileInfo dic(dir.filePath(name + QStringLiteral(".dic")));
    return aff.isFile() && dic.isFile();
}

// The locale's own dictionary, then another of its language, then en_US.
QStringList candidateNames(const QStringList& folders, const QLocale& locale)
{
    // For de_AT with de_AT and de_DE installed in one folder the list is de_AT, de_AT, de_DE,
    // en_US. The repeat does no harm, as the constructor stops at the first match.
    QStringList names;
    const QString localeName = locale.name();
    if (localeName.contains(QLatin1Char('_')))
        names << localeName;
    const QString language = localeName.section(QLatin1Char('_'), 0, 0);
    if (!language.isEmpty() && language != QLatin1String("C")) {
        for (const QString& folder : folders) {
            QStringList others = QDir(folder).entryList({language + QStringLiteral("_*.dic")}, QDir::Files, QDir::Name);
            // Cuts off the four characters of ".dic", so "de_DE.dic" becomes "de_DE".
            for (QString& other : others)
                names << other.chopped(4);
        }
    }
    names << QStringLiteral("en_US");
    return names;
}

// Keeps pieces such as "3rd", spaces and punctuation away from the dictionary: a digit anywhere
// rules a piece out, and at least one letter is needed.
bool hasLetterAndNoDigit(QStringView word)
{
    bool letter = false;
    for (QChar c : word) {
        if (c.isDigit())
            return false;
        letter = letter || c.isLetter();
    }
    return letter;
}

} // namespace

QStringList TSSpellChecker::defaultDictionaryFolders()
{
    QStringList folders;
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (!dataHome.isEmpty())
        folders << QDir(dataHome).filePath(QStringLiteral("hunspell"));
    folders << QStringLiteral("/usr/share/hunspell");
    return folders;
}

TSSpellChecker::TSSpellChecker(const QStringList& dictionaryFolders, const QLocale& locale)
{
    // Names are the outer loop, so a preferred name in the last folder wins over a lesser one in
    // the first.
    for (const QString& name : candidateNames(dictionaryFolders, locale)) {
        for (const QString& folder : dictionaryFolders) {
            if (!isDictionaryIn(folder, name))
                continue;
            const QDir dir(folder);
            const QByteArray aff = QFile::encodeName(dir.filePath(name + QStringLiteral(".aff")));
            const QByteArray dic = QFile::encodeName(dir.filePath(name + QStringLiteral(".dic")));
            hunspell_ = std::make_unique<Hunspell>(aff.constData(), dic.constData());
            dictionaryName_ = name;
            encoding_ = QString::fromStdString(hunspell_->get_dict_encoding());
            return;
        }
    }
}

TSSpellChecker::~TSSpellChecker() = default;

QByteArray TSSpellChecker::encoded(const QString& word) const
{
    // An empty encoding name is treated as UTF-8. An encoding Qt cannot convert to falls back to
    // Latin-1 below.
    if (encoding_.isEmpty() || encoding_.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0)
        return word.toUtf8();
    QStringEncoder encoder(encoding_.toLatin1().constData());
    if (!encoder.isValid())
        return word.toLatin1();
    return encoder.encode(word);
}

bool TSSpellChecker::isWordCorrect(const QString& word) const
{
    if (!hunspell_ || word.isEmpty())
        return true;
    return hunspell_->spell(encoded(word).toStdString());
}

QList<TSSpellChecker::WordRange> TSSpellChecker::misspelledWordRanges(const QString& text) const
{
    QList<WordRange> ranges;
    if (!hunspell_)
        return ranges;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
    qsizetype start = finder.position();
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        // The finder stops at both ends of words, so the pieces include the gaps between them. If
        // neither word is known, "helo wrld 42" gives the ranges (0, 4) and (5, 4); the spaces and
        // "42" are filtered out.
        const QStringView word = QStringView(text).mid(start, end - start);
        if (hasLetterAndNoDigit(word) && !isWordCorrect(word.toString()))
            ranges.append({int(start), int(end - start)});
        // Moves on for skipped pieces too, or the next word would begin with the gap before it.
        start = end;
    }
    return ranges;
}

} // namespace velloc
