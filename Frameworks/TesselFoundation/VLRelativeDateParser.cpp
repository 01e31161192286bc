/*
 * Reads typed text such as "tomorrow at 5pm", "in 2 weeks" or "Mon, Dec 14, 2026" into a date and
 * time. The text is normalized, cut into tokens, and each token is classified against a word list
 * built for the locale; a Reader then walks the classified items once from left to right and
 * collects a date, a time and offsets. dateFromString() runs these stages and combines what the
 * Reader found with now, the default time and the zone. A full ISO 8601 date and time skips the
 * word grammar. A stage that cannot place some part of the text refuses the whole of it, so
 * nothing typed is silently dropped.
 */
#include "TesselFoundation/VLRelativeDateParser.h"

#include "TesselFoundation/VLFoundationTr.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <vector>

namespace {

enum class Keyword { Today, Tomorrow, Yesterday, Now, Next, This, Last, In, At, Ago, And, Noon, Midnight, OClock };
enum class Unit { Minute, Hour, Day, Week, Month, Year };
enum class Meridiem { AM, PM };

// Names compare without case and without a trailing "." ("Dez." is "dez").
QString fold(QString word)
{
    word = word.toCaseFolded();
    while (word.endsWith(QLatin1Char('.')))
        word.chop(1);
    return word;
}

// The words the parser knows in one locale: the locale's names, English names,
// and the English keywords with their translations.
struct Lexicon {
    QHash<QString, int> months;   // folded name → 1…12
    QHash<QString, int> weekdays; // folded name → 1 (Monday)…7
    // Both lists hold a name more than once, since a locale's format and standalone forms and the
    // English names are all appended; lookUp() allows for that.
    std::vector<std::pair<QString, int>> fullMonths, fullWeekdays; // for unambiguous prefixes ("sept", "thur")
    QHash<QString, Keyword> keywords;
    QHash<QString, Unit> units;
    QHash<QString, Meridiem> meridiems;
    QSet<QString> ordinalSuffixes;

    static std::optional<int> lookUp(const QHash<QString, int>& exact, const std::vector<std::pair<QString, int>>& full,
                                     const QString& word)
    {
        // An exact name or abbreviation wins before prefixes are tried.
        if (const auto it = exact.constFind(word); it != exact.constEnd())
            return *it;
        // Prefixes need three letters, so that "d" stays free to mean days and is not taken for
        // December.
        if (word.size() < 3)
            return std::nullopt;
        std::optional<int> found;
        for (const auto& [name, value] : full) {
            if (!name.startsWith(word))
                continue;
            // Repeats of one name carry the same value and do not clash; only two different values
            // make a prefix ambiguous.
            if (found && *found != value)
                return std::nullopt; // a prefix of two names says neither
            found = value;
        }
        return found;
    }
    std::optional<int> month(const QString& word) const { return lookUp(months, fullMonths, word); }
    std::optional<int> weekday(const QString& word) const { return lookUp(weekdays, fullWeekdays, word); }
};

// Splits a "|" list and adds each folded word, unless the table already has it. The first meaning
// entered therefore stands, which makes the order of the calls in makeLexicon() the order of
// precedence.
template <typename T>
void addWords(QHash<QString, T>& table, T value, const QString& words)
{
    for (const QString& word : words.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        const QString folded = fold(word.trimmed());
        if (!folded.isEmpty() && !table.contains(folded))
            table.insert(folded, value);
    }
}

// Each keyword in English, always read, and as translated.
template <typename T>
void addWords(QHash<QString, T>& table, T value, const char* english, const QString& translated)
{
    // English goes in ahead of the translation, but neither replaces a word that an earlier call
    // put in the same table.
    addWords(table, value, QString::fromUtf8(english));
    addWords(table, value, translated);
}

// Adds one locale's month and weekday names. Format and standalone forms are both needed because
// some languages, Russian among them, inflect a month's name beside a day number. Long names also
// go to the prefix lists; the short ones match only as a whole.
void addLocaleNames(Lexicon& lexicon, const QLocale& locale)
{
    for (int m = 1; m <= 12; ++m) {
        for (const QString& name : {locale.monthName(m, QLocale::LongFormat), locale.standaloneMonthName(m, QLocale::LongFormat)}) {
            addWords(lexicon.months, m, name);
            lexicon.fullMonths.emplace_back(fold(name), m);
        }
        addWords(lexicon.months, m, locale.monthName(m, QLocale::ShortFormat));
        addWords(lexicon.months, m, locale.standaloneMonthName(m, QLocale::ShortFormat));
    }
    for (int d = 1; d <= 7; ++d) {
        for (const QString& name : {locale.dayName(d, QLocale::LongFormat), locale.standaloneDayName(d, QLocale::LongFormat)}) {
            addWords(lexicon.weekdays, d, name);
            lexicon.fullWeekdays.emplace_back(fold(name), d);
        }
        addWords(lexicon.weekdays, d, locale.dayName(d, QLocale::ShortFormat));
        addWords(lexicon.weekdays, d, locale.standaloneDayName(d, QLocale::ShortFormat));
    }
}

Lexicon makeLexicon(const QLocale& locale)
{
    Lexicon x;
    // The locale's names first: where a short name is also an English unit or
    // name ("Mo." is Monday in German), the locale's reading is kept.
    addLocaleNames(x, locale);
    // The C locale supplies the English names. In the exact tables they fill only gaps, but the
    // prefix lists now hold both languages, so a prefix must agree across the two to be accepted.
    addLocaleNames(x, QLocale::c());
    addWords(x.months, 9, QStringLiteral("sept"));
    addWords(x.weekdays, 2, QStringLiteral("tues"));
    addWords(x.weekdays, 4, QStringLiteral("thur|thurs"));

    using K = Keyword;
    addWords(x.keywords, K::Today, "today", VLFoundationTr::tr("today", "A word typed into a date field; alternatives separated by |"));
    // The formatter's own "Today" is translated apart from the typed word "today". Adding it here,
    // as with "Tomorrow" and "Yesterday" below, lets a displayed text be read back even when the
    // two translations differ.
    addWords(x.keywords, K::Today, "", VLFoundationTr::tr("Today", "A day shown in a date field"));
    addWords(x.keywords, K::Tomorrow, "tomorrow|tmrw",
        VLFoundationTr::tr("tomorrow", "A word typed into a date field; alternatives separated by |"));
    addWords(x.keywords, K::Tomorrow, "", VLFoundationTr::tr("Tomorrow", "A day shown in a date field"));
    addWords(x.keywords, K::Yesterday, "yesterday",
        VLFoundationTr::tr("yesterday", "A word typed into a date field; alternatives separated by |"));
    addWords(x.keywords, K::Yesterday, "", VLFoundationTr::tr("Yesterday", "A day shown in a date field"));
    addWords(x.keywords, K::Now, "now", VLFoundationTr::tr("now", "A word typed into a date field; alternatives separated by |"));
    addWords(x.keywords, K::Next, "next",
        VLFoundationTr::tr("next", "Typed before a weekday in a date field (next mon); alternatives separated by |"));
    addWords(x.keywords, K::This, "this",
        VLFoundationTr::tr("this", "Typed before a weekday in a date field (this fri); alternatives separated by |"));
    addWords(x.keywords, K::Last, "last",
        VLFoundationTr::tr("last", "Typed before a weekday in a date field (last fri); alternatives separated by |"));
    addWords(x.keywords, K::In, "in",
        VLFoundationTr::tr("in", "Typed before an offset in a date field (in 2 weeks); alternatives separated by |"));
    addWords(x.keywords, K::At, "at",
        VLFoundationTr::tr("at", "Typed before a time in a date field (tomorrow at 5pm); alternatives separated by |"));
    addWords(x.keywords, K::Ago, "ago",
        VLFoundationTr::tr("ago", "Typed after an offset in a date field (2 days ago); alternatives separated by |"));
    addWords(x.keywords, K::And, "and",
        VLFoundationTr::tr("and", "Typed between offsets in a date field (1 week and 2 days); alternatives separated by |"));
    addWords(x.keywords, K::Noon, "noon|midday", VLFoundationTr::tr("noon", "A time typed into a date field; alternatives separated by |"));
    addWords(x.keywords, K::Midnight, "midnight",
        VLFoundationTr::tr("midnight", "A time typed into a date field; alternatives separated by |"));
    addWords(x.keywords, K::OClock, "o'clock|oclock",
        VLFoundationTr::tr("o'clock", "Typed after an hour in a date field (5 o'clock); alternatives separated by |"));

    using U = Unit;
    // Minutes start at "min"; a bare "m" belongs to months, so "+2m" is two months and "+2min" two
    // minutes.
    addWords(x.units, U::Minute, "min|mins|minute|minutes",
        VLFoundationTr::tr("min|minute|minutes", "Minutes typed into a date field (+30min); alternatives separated by |"));
    addWords(x.units, U::Hour, "h|hr|hrs|hour|hours",
        VLFoundationTr::tr("h|hour|hours", "Hours typed into a date field (+2h); alternatives separated by |"));
    addWords(x.units, U::Day, "d|day|days",
        VLFoundationTr::tr("d|day|days", "Days typed into a date field (+3d, 3 days); alternatives separated by |"));
    addWords(x.units, U::Week, "w|wk|wks|week|weeks",
        VLFoundationTr::tr("w|week|weeks", "Weeks typed into a date field (2w, in 2 weeks); alternatives separated by |"));
    addWords(x.units, U::Month, "m|mo|mos|month|months",
        VLFoundationTr::tr("m|month|months", "Months typed into a date field (+2m); alternatives separated by |"));
    addWords(x.units, U::Year, "y|yr|yrs|year|years",
        VLFoundationTr::tr("y|year|years", "Years typed into a date field (1y); alternatives separated by |"));

    // Spelled "a.m" because fold() takes the last dot off typed words too: "a.m." arrives as
    // "a.m". The single letters allow "5p".
    addWords(x.meridiems, Meridiem::AM, "am|a.m|a", locale.amText());
    addWords(x.meridiems, Meridiem::PM, "pm|p.m|p", locale.pmText());
    for (const QString& s : QStringLiteral("st|nd|rd|th").split(QLatin1Char('|')))
        x.ordinalSuffixes.insert(s);
    const QString translatedSuffixes =
        VLFoundationTr::tr("st|nd|rd|th", "Endings of a day number typed into a date field (25th); alternatives separated by |");
    for (const QString& s : translatedSuffixes.split(QLatin1Char('|'), Qt::SkipEmptyParts))
        x.ordinalSuffixes.insert(fold(s));
    return x;
}

// ---- tokens ----

struct Token {
    // For a number, the text keeps its separators and classify() decides from its shape whether it
    // is a count, a time or a date. The sign is null when none was written.
    bool isNumber = false;
    QString text;  // a word folded; a number's digits and separators
    QChar sign;    // '+' or '-' before a number
    QString suffix; // letters right after a number, folded ("pm", "d", "th")
};

// Digits of any script become ASCII, spaces of any kind a space, and the
// typographic apostrophe a plain one.
QString normalized(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        // The patterns and integer conversions in classify() can then work with ASCII digits. The
        // space rule below also covers the no-break spaces that some locales put in front of AM or
        // PM.
        if (c.isDigit() && c.digitValue() >= 0)
            out += QChar(u'0' + c.digitValue());
        else if (c.isSpace())
            out += QLatin1Char(' ');
        else if (c == QChar(0x2019))
            out += QLatin1Char('\'');
        else
            out += c;
    }
    return out;
}

// With "-" among the separators, "2026-12-25" stays one token; a "-" is a sign only where a token
// begins.
bool isNumberSeparator(QChar c)
{
    return c == QLatin1Char('.') || c == QLatin1Char('/') || c == QLatin1Char(':') || c == QLatin1Char('-');
}

// The dot keeps "a.m." in one piece and the apostrophe does so for "o'clock"; marks are the
// combining accents of decomposed letters.
bool isWordCharacter(QChar c)
{
    return c.isLetter() || c.isMark() || c == QLatin1Char('.') || c == QLatin1Char('\'');
}

// Cuts normalized text into words and numbers, with commas counting as spaces: "Mon, Dec 14, 2026,
// 5:00 PM" gives mon, dec, 14, 2026, 5:00 and pm. Any other character outside a word or number
// refuses the text. Each branch that goes on moves the index forward, so the loop ends.
std::optional<std::vector<Token>> tokenize(const QString& s)
{
    std::vector<Token> tokens;
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n) {
        const QChar c = s[i];
        if (c == QLatin1Char(' ') || c == QLatin1Char(',')) {
            ++i;
            continue;
        }
        Token t;
        // A sign counts only directly before a digit: "+3d" is a number, while "+ 3d" is refused
        // at the "+".
        if (c.isDigit() || ((c == QLatin1Char('+') || c == QLatin1Char('-')) && i + 1 < n && s[i + 1].isDigit())) {
            t.isNumber = true;
            if (!c.isDigit()) {
                t.sign = c;
                ++i;
            }
            const qsizetype start = i;
            // Separators are taken greedily, even at the end, so "25." keeps the dot that later
            // marks it as a day number.
            while (i < n && (s[i].isDigit() || isNumberSeparator(s[i])))
                ++i;
            t.text = s.mid(start, i - start);
            const qsizetype suffixStart = i;
            // Letters that touch the number become its suffix: "5pm" is one token with suffix
            // "pm", whereas "5 pm" is two tokens that the Reader joins.
            while (i < n && isWordCharacter(s[i]))
                ++i;
            t.suffix = fold(s.mid(suffixStart, i - suffixStart));
        } else if (c.isLetter()) {
            const qsizetype start = i;
            while (i < n && isWordCharacter(s[i]))
                ++i;
            t.text = fold(s.mid(start, i - start));
        } else {
            return std::nullopt;
        }
        tokens.push_back(std::move(t));
    }
    return tokens;
}

// ---- items: tokens with their meanings ----

struct Item {
    // What a token can mean before its neighbours are known. A word may carry several meanings at
    // once: with German names, "mo" is both Monday and the unit month.
    enum Kind { Word, Integer, Ordinal, Time, NumericDate, Offset } kind = Word;
    // Word: every meaning it may have; the grammar takes the one it needs.
    std::optional<Keyword> keyword;
    std::optional<Unit> unit;
    std::optional<int> weekday, month;
    std::optional<Meridiem> meridiem;
    // Integer, Ordinal, Offset: the value (an Offset's signed); its digit count.
    qint64 value = 0;
    // Counted as written, leading zeros included; this is how four-digit years are told from day
    // numbers of one or two digits.
    int digits = 0;
    Unit offsetUnit = Unit::Day;
    // Time: hour, minute, second, and the meridiem written with it.
    int hour = 0, minute = 0, second = 0;
    std::optional<Meridiem> timeMeridiem;
    // NumericDate: the parts as written and the separator.
    QStringList parts;

    bool isWordWith(Keyword k) const { return kind == Word && keyword == k; }
};

// Gives a token its possible meanings without looking at its neighbours. A word in none of the
// tables, or a number of unknown shape, yields nothing, and the whole text is then refused.
std::optional<Item> classify(const Token& t, const Lexicon& x)
{
    Item item;
    if (!t.isNumber) {
        item.keyword = x.keywords.contains(t.text) ? std::optional(x.keywords.value(t.text)) : std::nullopt;
        item.unit = x.units.contains(t.text) ? std::optional(x.units.value(t.text)) : std::nullopt;
        item.meridiem = x.meridiems.contains(t.text) ? std::optional(x.meridiems.value(t.text)) : std::nullopt;
        item.weekday = x.weekday(t.text);
        item.month = x.month(t.text);
        if (!item.keyword && !item.unit && !item.meridiem && !item.weekday && !item.month)
            return std::nullopt;
        return item;
    }
    // Nine digits at most, so that a single value fits an int: 999999999 is below 2147483647.
    static const QRegularExpression integer(QStringLiteral("^\\d{1,9}$"));
    static const QRegularExpression ordinal(QStringLiteral("^(\\d{1,2})\\.$"));
    static const QRegularExpression time(QStringLiteral("^(\\d{1,2}):(\\d{2})(?::(\\d{2}))?$"));
    // The \2 demands the same separator twice: "25/12/2026" matches and "25/12-2026" does not. The
    // final dot admits "25.12." as a day and month.
    static const QRegularExpression numericDate(QStringLiteral("^(\\d{1,4})([./-])(\\d{1,4})(?:\\2(\\d{1,4}))?\\.?$"));

    const bool hasSign = !t.sign.isNull();
    if (integer.match(t.text).hasMatch()) {
        item.value = t.text.toLongLong();
        item.digits = int(t.text.size());
        if (t.suffix.isEmpty()) {
            if (hasSign) { // "+3": days
                item.kind = Item::Offset;
                item.offsetUnit = Unit::Day;
                item.value = t.sign == QLatin1Char('-') ? -item.value : item.value;
            } else {
                item.kind = Item::Integer;
            }
            return item;
        }
        // A suffix found in several tables takes the first reading here: meridiem, then ordinal,
        // then unit. With a sign only the unit is left, so "+3pm" is refused. The hour is not
        // checked yet; setTime() turns down "17pm".
        if (!hasSign && x.meridiems.contains(t.suffix)) { // "5pm"
            item.kind = Item::Time;
            item.hour = int(item.value);
            item.timeMeridiem = x.meridiems.value(t.suffix);
            return item;
        }
        if (!hasSign && x.ordinalSuffixes.contains(t.suffix)) { // "25th"
            item.kind = Item::Ordinal;
            return item;
        }
        if (x.units.contains(t.suffix)) { // "+3d", "2w"
            item.kind = Item::Offset;
            item.offsetUnit = x.units.value(t.suffix);
            // Without a sign the offset runs forward: "2w" is two weeks ahead and "-2w" two weeks
            // back.
            item.value = t.sign == QLatin1Char('-') ? -item.value : item.value;
            return item;
        }
        return std::nullopt;
    }
    // Past this point the number has separators, or too many digits, and a sign has no meaning for
    // it: "+5:30" is refused.
    if (hasSign)
        return std::nullopt;
    if (const auto m = time.match(t.text); m.hasMatch()) {
        item.kind = Item::Time;
        item.hour = m.captured(1).toInt();
        item.minute = m.captured(2).toInt();
        item.second = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
        // Only a meridiem may touch a time, as in "5:30pm".
        if (!t.suffix.isEmpty()) {
            if (!x.meridiems.contains(t.suffix))
                return std::nullopt;
            item.timeMeridiem = x.meridiems.value(t.suffix);
        }
        return item;
    }
    if (!t.suffix.isEmpty())
        return std::nullopt;
    if (const auto m = ordinal.match(t.text); m.hasMatch()) { // "25." as German writes a day
        item.kind = Item::Ordinal;
        item.value = m.captured(1).toLongLong();
        item.digits = int(m.captured(1).size());
        return item;
    }
    if (const auto m = numericDate.match(t.text); m.hasMatch()) {
        item.kind = Item::NumericDate;
        // The parts stay as text, since which one is the day depends on the locale and their
        // lengths matter for years; Reader::numericDate() sorts them out.
        item.parts = QStringList{m.captured(1), m.captured(3)};
        if (!m.captured(4).isEmpty())
            item.parts << m.captured(4);
        return item;
    }
    return std::nullopt;
}

// The order of day, month and year in the locale's short date format ("Mdy", "dMy", "yMd").
QString fieldOrder(const QLocale& locale)
{
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    QString order;
    bool quoted = false;
    for (QChar c : format) {
        // Quoted literals in a format may contain d, M or y as plain letters and must not count as
        // fields.
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            continue;
        }
        if (quoted)
            continue;
        // Each field counts once, at its first letter: "M/d/yy" gives "Mdy".
        if ((c == QLatin1Char('d') || c == QLatin1Char('M') || c == QLatin1Char('y')) && !order.contains(c))
            order += c;
    }
    // A format that lacks one of the fields falls back to year first, so callers can rely on three
    // distinct letters.
    if (order.size() != 3)
        order = QStringLiteral("yMd");
    return order;
}

// ---- the grammar ----

class Reader {
public:
    // Reads the items by a grammar with one step of choice and no backtracking: each rule takes
    // the items it needs and either records a result or refuses the text. The items are held by
    // reference and must outlive the Reader. Today is passed in, already in the wanted zone, so
    // every relative date counts from the same day.
    Reader(const std::vector<Item>& items, const QLocale& locale, Qt::DayOfWeek firstDay, const QDate& today)
        : items_(items), locale_(locale), firstDay_(firstDay), today_(today)
    {
    }

    // The results, to be combined by dateFromString() after read() has succeeded. Date and time
    // can each be set once, while offsets add up.
    std::optional<QDate> date;
    std::optional<QTime> time;
    bool exactNow = false;
    int years = 0, months = 0, days = 0;
    qint64 seconds = 0;
    bool hasOffset = false, hasTimeOffset = false;

    bool read()
    {
        // readOne() takes at least one item each time, so the loop ends. Text that leaves no
        // items, such as a lone comma, names nothing and is refused below.
        while (i_ < items_.size()) {
            if (!readOne())
                return false;
        }
        return date || time || exactNow || hasOffset;
    }

private:
    // Lookahead that gives null past the end, so that rules can test for a following item without
    // checking bounds.
    const Item* at(size_t index) const { return index < items_.size() ? &items_[index] : nullptr; }

    bool setDate(std::optional<QDate> d)
    {
        // A second date in the same text is refused, as in "today tomorrow", rather than replacing
        // the first.
        if (!d || !d->isValid() || date)
            return false;
        date = d;
        return true;
    }
    bool setTime(int hour, int minute, int second, std::optional<Meridiem> meridiem)
    {
        if (time)
            return false;
        if (meridiem) {
            // A meridiem needs an hour from 1 to 12. The remainder sends 12 to 0 before the half
            // day is added: "12 am" is 0:00, "12 pm" is 12:00 and "5 pm" is 17:00.
            if (hour < 1 || hour > 12)
                return false;
            hour = hour % 12 + (*meridiem == Meridiem::PM ? 12 : 0);
        }
        const QTime t(hour, minute, second);
        // QTime does the range check for hours written without a meridiem: 24:00 and 9:60 are
        // refused.
        if (!t.isValid())
            return false;
        time = t;
        return true;
    }
    // Adds to running sums, so "1 week and 2 days" becomes 9 days. Months and years are kept apart
    // because their length depends on the date they are added to. Hours and minutes also set
    // hasTimeOffset, which makes dateFromString() count from the present moment instead of from a
    // day.
    void addOffset(Unit unit, qint64 value)
    {
        hasOffset = true;
        switch (unit) {
        case Unit::Minute: seconds += value * 60; hasTimeOffset = true; break;
        case Unit::Hour: seconds += value * 3600; hasTimeOffset = true; break;
        case Unit::Day: days += int(value); break;
        case Unit::Week: days += int(value * 7); break;
        case Unit::Month: months += int(value); break;
        case Unit::Year: years += int(value); break;
        }
    }
    // An offset, backwards when "ago" follows it.
    void readOffset(Unit unit, qint64 value)
    {
        // "ago" turns round the offset directly before it: "2 days ago" adds -2.
        if (const Item* next = at(i_); next && next->isWordWith(Keyword::Ago)) {
            ++i_;
            value = -value;
        }
        addOffset(unit, value);
    }

    // Days since the week began, 0 to 6. With Sunday (7) first, Wednesday (3) gives (3 - 7 + 7) %
    // 7 = 3 and Sunday gives 0. The added 7 keeps the remainder from going negative.
    int offsetInWeek(int day) const { return (day - int(firstDay_) + 7) % 7; }

    QDate nextOccurrence(int weekday) const
    {
        // A bare weekday is never today. On a Wednesday "mon" is (1 - 3 + 7) % 7 = 5 days ahead,
        // and "wed" gives 0 and so means a week from now.
        int delta = (weekday - today_.dayOfWeek() + 7) % 7;
        return today_.addDays(delta == 0 ? 7 : delta);
    }

    // A day and month without a year: the next one from today; with a weekday,
    // the year near now where that day falls on it (this year, then the next, then the last).
    std::optional<QDate> resolve(std::optional<int> year, int month, int day) const
    {
        if (year) {
            const QDate d(*year, month, day);
            // With a year given, a weekday that does not fit refuses the text: "Mon, Jan 4, 2027"
            // is read, "Tue, Jan 4, 2027" is not.
            if (!d.isValid() || (weekday_ && d.dayOfWeek() != *weekday_))
                return std::nullopt;
            return d;
        }
        if (weekday_) {
            // This year comes first even if the day has passed, because the formatter can leave
            // out the current year: "Mon, Jun 22" read in December 2026 is still 22 June 2026.
            for (int y : {today_.year(), today_.year() + 1, today_.year() - 1}) {
                const QDate d(y, month, day);
                if (d.isValid() && d.dayOfWeek() == *weekday_)
                    return d;
            }
            return std::nullopt;
        }
        // Nine years are enough, as leap years are at most eight apart: from March 2096 the next
        // 29 February is in 2104. A day no year has, such as 30 February, runs out of the loop.
        for (int y = today_.year(); y < today_.year() + 9; ++y) { // 29 February waits for a leap year
            const QDate d(y, month, day);
            if (d.isValid() && d >= today_)
                return d;
        }
        return std::nullopt;
    }

    // The year written after a day and month, when there is one (four digits).
    std::optional<int> readYear()
    {
        // Fewer digits are left for the next rule: in "dec 25 5 pm" the 5 is the hour.
        if (const Item* next = at(i_); next && next->kind == Item::Integer && next->digits == 4) {
            ++i_;
            return int(next->value);
        }
        return std::nullopt;
    }

    bool isDayNumber(const Item* item) const
    {
        // Takes null, so the result of at() can be passed straight in. The limit on digits keeps a
        // number like "0025" from being a day.
        return item && (item->kind == Item::Integer || item->kind == Item::Ordinal) && item->digits <= 2 && item->value >= 1
               && item->value <= 31;
    }

    // Looks ahead after a weekday without taking anything. It separates "Mon, Dec 14", where the
    // weekday only confirms the date, from "mon 5pm", where the weekday is the date.
    bool startsCalendarDate(size_t index) const
    {
        const Item* item = at(index);
        if (!item)
            return false;
        if (item->kind == Item::Word)
            return item->month.has_value() && isDayNumber(at(index + 1));
        if (item->kind == Item::NumericDate)
            return true;
        const Item* next = at(index + 1);
        return isDayNumber(item) && next && next->kind == Item::Word && next->month;
    }

    std::optional<QDate> numericDate(const QStringList& parts) const
    {
        QString order = fieldOrder(locale_);
        // Without a year the other two keep their order: "Mdy" becomes "Md", and "6/22" is 22
        // June.
        if (parts.size() == 2)
            order.remove(QLatin1Char('y'));
        // Four digits in front can only be a year, so "2026-12-25" reads the same in every locale.
        if (parts.size() == 3 && parts[0].size() == 4)
            order = QStringLiteral("yMd");
        std::optional<int> year;
        int month = 0, day = 0;
        for (qsizetype k = 0; k < parts.size(); ++k) {
            const int value = parts[k].toInt();
            switch (order[k].unicode()) {
            case 'y':
                // Two digits mean this century, "26" being 2026; years of one or three digits are
                // refused.
                if (parts[k].size() == 2)
                    year = 2000 + value;
                else if (parts[k].size() == 4)
                    year = value;
                else
                    return std::nullopt;
                break;
            case 'M':
                if (parts[k].size() > 2)
                    return std::nullopt;
                month = value;
                break;
            default:
                if (parts[k].size() > 2)
                    return std::nullopt;
                day = value;
                break;
            }
        }
        // Only the plain ranges are checked here; whether the month has that day, as with 31
        // April, is left to resolve().
        if (month < 1 || month > 12 || day < 1 || day > 31)
            return std::nullopt;
        return resolve(year, month, day);
    }

    // A day number alone: this month's when it is still to come, else the next month that has it.
    std::optional<QDate> dayOfMonth(int day) const
    {
        // Stepping from the first of the month means addMonths() never has to shorten the day.
        // "31" on 10 April skips April and gives 31 May; today's own number gives today.
        QDate month(today_.year(), today_.month(), 1);
        for (int k = 0; k < 13; ++k, month = month.addMonths(1)) {
            const QDate d(month.year(), month.month(), day);
            if (d.isValid() && d >= today_)
                return d;
        }
        return std::nullopt;
    }

    bool readOne()
    {
        // The index moves on first, so in all the rules at(i_) is the item after the one being
        // read.
        const Item& item = items_[i_++];
        switch (item.kind) {
        case Item::Word: return readWord(item);
        case Item::Integer:
        case Item::Ordinal: return readNumber(item);
        case Item::Time: {
            std::optional<Meridiem> meridiem = item.timeMeridiem;
            // Joins "5:00" with a separate "PM". When the time already carries a meridiem, another
            // one is left unread and then refused by readWord().
            if (const Item* next = at(i_); !meridiem && next && next->kind == Item::Word && next->meridiem) {
                meridiem = next->meridiem;
                ++i_;
            }
            return setTime(item.hour, item.minute, item.second, meridiem);
        }
        case Item::NumericDate: return setDate(numericDate(item.parts));
        case Item::Offset:
            readOffset(item.offsetUnit, item.value);
            return true;
        }
        return false;
    }

    bool readWord(const Item& item)
    {
        // A keyword is read as a keyword or the text is refused; each case returns, so its weekday
        // or month meaning is not tried afterwards.
        if (item.keyword) {
            switch (*item.keyword) {
            case Keyword::Today: return setDate(today_);
            case Keyword::Tomorrow: return setDate(today_.addDays(1));
            case Keyword::Yesterday: return setDate(today_.addDays(-1));
            case Keyword::Now:
                if (exactNow || time)
                    return false;
                exactNow = true;
                return true;
            case Keyword::Next:
            case Keyword::This:
            case Keyword::Last: {
                // The index may step past the end here; at() then gives null and the read is
                // abandoned.
                const Item* next = at(i_++);
                if (!next || next->kind != Item::Word)
                    return false;
                // On Wednesday 17 June 2026, with weeks starting on Monday, the week starts on the
                // 15th: "this fri" is the 19th, "next fri" the 26th and "last fri" the 12th.
                const QDate weekStart = today_.addDays(-offsetInWeek(today_.dayOfWeek()));
                // The weekday is tried before the unit, so with German names "next mo" is Monday
                // of next week; with only English names "mo" is a unit and it means a month ahead.
                if (next->weekday) {
                    const int w = *next->weekday;
                    if (*item.keyword == Keyword::This)
                        return setDate(weekStart.addDays(offsetInWeek(w)));
                    if (*item.keyword == Keyword::Next)
                        return setDate(weekStart.addDays(7 + offsetInWeek(w)));
                    // "last" counts back from today, not by weeks: on that Wednesday "last mon" is
                    // the 15th, the same day as "this mon". Today's own weekday goes back a full 7
                    // days.
                    const int back = (today_.dayOfWeek() - w + 7) % 7;
                    return setDate(today_.addDays(-(back == 0 ? 7 : back)));
                }
                // "next week" is seven days from today, not the start of the week. "this" with a
                // unit, and hours or minutes, are refused.
                if (next->unit && *item.keyword != Keyword::This && *next->unit != Unit::Minute && *next->unit != Unit::Hour) {
                    addOffset(*next->unit, *item.keyword == Keyword::Next ? 1 : -1);
                    return true;
                }
                return false;
            }
            case Keyword::In: {
                const Item* next = at(i_);
                // "in 2w" arrives as a single offset; a negative one, as in "in -3d", fits neither
                // form and is refused.
                if (next && next->kind == Item::Offset && next->value >= 0) {
                    ++i_;
                    addOffset(next->offsetUnit, next->value);
                    return true;
                }
                const Item* unit = at(i_ + 1);
                if (next && next->kind == Item::Integer && unit && unit->kind == Item::Word && unit->unit) {
                    i_ += 2;
                    // Goes to addOffset() and not readOffset(), so an "ago" after "in 2 weeks" is
                    // not taken and the text is refused.
                    addOffset(*unit->unit, next->value);
                    return true;
                }
                return false;
            }
            case Keyword::At: {
                // "at 5": an hour on the 24-hour clock, unless a meridiem follows.
                const Item* next = at(i_);
                if (next && next->kind == Item::Integer && next->digits <= 2) {
                    ++i_;
                    std::optional<Meridiem> meridiem;
                    if (const Item* after = at(i_); after && after->kind == Item::Word && after->meridiem) {
                        meridiem = after->meridiem;
                        ++i_;
                    } else if (after && after->isWordWith(Keyword::OClock)) {
                        ++i_;
                    }
                    return setTime(int(next->value), 0, 0, meridiem);
                }
                // Before anything else, such as "17:00" or "noon", "at" takes nothing and the next
                // round reads that item; at the end of the text it is refused.
                return next != nullptr;
            }
            // Only a joiner: something must follow, and the next round reads it.
            case Keyword::And: return i_ < items_.size();
            case Keyword::Noon: return setTime(12, 0, 0, std::nullopt);
            case Keyword::Midnight: return setTime(0, 0, 0, std::nullopt);
            // The rules for offsets and hours take these words together with the number before
            // them, so one met here stands in the wrong place.
            case Keyword::Ago:
            case Keyword::OClock: return false;
            }
        }
        if (item.weekday) {
            if (startsCalendarDate(i_)) {
                if (weekday_)
                    return false;
                weekday_ = item.weekday; // checked against the date that follows
                return true;
            }
            if (item.month && isDayNumber(at(i_))) // a name that is a weekday in one language and a month in another
                return readMonthDate(*item.month);
            return setDate(nextOccurrence(*item.weekday));
        }
        // A month needs its day number: "december" alone is refused.
        if (item.month && isDayNumber(at(i_)))
            return readMonthDate(*item.month);
        return false;
    }

    bool readMonthDate(int month)
    {
        // Callers have checked with isDayNumber() that this item exists and lies in 1 to 31.
        const int day = int(items_[i_++].value);
        const std::optional<int> year = readYear();
        return setDate(resolve(year, month, day));
    }

    bool readNumber(const Item& item)
    {
        const Item* next = at(i_);
        // Tried before units, so a number followed by a month name is a date even if the name is
        // also a unit.
        if (isDayNumber(&item) && next && next->kind == Item::Word && next->month) { // "25 dec", "25. Dez."
            ++i_;
            const std::optional<int> year = readYear();
            return setDate(resolve(year, *next->month, int(item.value)));
        }
        if (item.kind == Item::Integer && next && next->kind == Item::Word) {
            // Words that are purely units go first; one that is also a name waits until the
            // meridiem and "o'clock" readings have failed.
            if (next->unit && !next->month && !next->weekday) { // "3 days"
                ++i_;
                readOffset(*next->unit, item.value);
                return true;
            }
            if (next->meridiem) { // "5 pm"
                ++i_;
                return setTime(int(item.value), 0, 0, next->meridiem);
            }
            if (next->isWordWith(Keyword::OClock)) {
                ++i_;
                return setTime(int(item.value), 0, 0, std::nullopt);
            }
            if (next->unit) { // a unit that is also a name ("mo"): still an offset after a number
                ++i_;
                readOffset(*next->unit, item.value);
                return true;
            }
        }
        // A bare number is a day only when it is the whole text. In "tomorrow 5" it could be an
        // hour or a day, and it is refused.
        if (items_.size() == 1 && isDayNumber(&item)) // "25", "25th"
            return setDate(dayOfMonth(int(item.value)));
        return false;
    }

    const std::vector<Item>& items_;
    QLocale locale_;
    Qt::DayOfWeek firstDay_;
    QDate today_;
    size_t i_ = 0;
    std::optional<int> weekday_;
};

QDateTime makeDate(const QDate& date, const QTime& time, const std::optional<QTimeZone>& zone)
{
    QDateTime d = zone ? QDateTime(date, time, *zone) : QDateTime(date, time, Qt::LocalTime);
    // Moves the time on by an hour: where clocks jump from 2:00 to 3:00, 2:30 becomes 3:30.
    if (!d.isValid()) // a wall-clock time skipped by a daylight-saving change
        d = zone ? QDateTime(date, time.addSecs(3600), *zone) : QDateTime(date, time.addSecs(3600), Qt::LocalTime);
    return d;
}

bool unrecognized(platform::Error* outError, const QString& text)
{
    // The message quotes the text as typed, so callers pass the original and not the normalized
    // input.
    return platform::setError(outError, platform::Error::make(platform::CocoaErrorDomain, VLRelativeDateParserUnrecognizedDateError,
                                                              VLFoundationTr::tr("“%1” could not be read as a date.").arg(text)));
}

} // namespace

VLRelativeDateParser::VLRelativeDateParser() = default;

const VLRelativeDateParser& VLRelativeDateParser::sharedParser()
{
    static const VLRelativeDateParser parser;
    return parser;
}

QDateTime VLRelativeDateParser::now() const
{
    return clock_ ? clock_() : QDateTime::currentDateTime();
}

std::optional<QDateTime> VLRelativeDateParser::dateFromString(const QString& text, const QDateTime& now,
                                                               const QTime& defaultTime, platform::Error* outError) const
{
    const QString input = normalized(text).trimmed();
    // An invalid now is refused as well, since there would be no today to count from.
    if (input.isEmpty() || input.size() > 200 || !now.isValid()) {
        unrecognized(outError, text);
        return std::nullopt;
    }

    // A full ISO 8601 date and time ("2026-12-25T14:30:00Z"); without a zone it is a wall-clock time.
    static const QRegularExpression isoDateTime(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}[Tt]\\d{2}:\\d{2}"));
    // The pattern checks only the beginning, but once it matches the whole text must parse as ISO;
    // there is no return to the word grammar. A date alone, or one with a space before the time,
    // does not match and is read as words. Upper case is applied for a small "t" or "z".
    if (isoDateTime.match(input).hasMatch()) {
        QDateTime iso = QDateTime::fromString(input.toUpper(), Qt::ISODateWithMs);
        if (!iso.isValid()) {
            unrecognized(outError, text);
            return std::nullopt;
        }
        // A text with "Z" or an offset fixes its own instant and is returned in that form; only a
        // wall-clock time is placed in the parser's zone.
        if (iso.timeSpec() == Qt::LocalTime)
            iso = makeDate(iso.date(), iso.time(), zone_);
        return iso;
    }

    const QLocale locale = this->locale();
    const std::optional<std::vector<Token>> tokens = tokenize(input);
    if (!tokens) {
        unrecognized(outError, text);
        return std::nullopt;
    }
    // Built afresh on each call, so a change of locale or translation takes effect at once.
    const Lexicon lexicon = makeLexicon(locale);
    std::vector<Item> items;
    for (const Token& t : *tokens) {
        std::optional<Item> item = classify(t, lexicon);
        if (!item) {
            unrecognized(outError, text);
            return std::nullopt;
        }
        items.push_back(std::move(*item));
    }

    // The zone decides which day is today: 23:30 UTC is already tomorrow two hours further east.
    const QDateTime localNow = zone_ ? now.toTimeZone(*zone_) : now.toLocalTime();
    Reader reader(items, locale, firstDayOfWeek(), localNow.date());
    if (!reader.read()) {
        unrecognized(outError, text);
        return std::nullopt;
    }

    if (reader.hasTimeOffset) {
        // Offsets in hours or minutes count from now itself, and name no other day or time.
        if (reader.date || reader.time) {
            unrecognized(outError, text);
            return std::nullopt;
        }
        // The calendar parts go on first and the seconds last, as elapsed time.
        return localNow.addYears(reader.years).addMonths(reader.months).addDays(reader.days).addSecs(reader.seconds);
    }
    // Without a date the count starts today. The order matters because adding months can shorten
    // the day: 30 January 2026 plus a month and a day goes to 28 February and then 1 March,
    // whereas the day first would end on 28 February.
    const QDate day = reader.date.value_or(localNow.date()).addYears(reader.years).addMonths(reader.months).addDays(reader.days);
    if (!day.isValid() || day.year() < 1 || day.year() > 9999) {
        unrecognized(outError, text);
        return std::nullopt;
    }
    if (reader.exactNow && !reader.time && !reader.date)
        return makeDate(day, localNow.time(), zone_);
    // A written time wins, then now's time for texts like "tomorrow now", then the default: with a
    // default of 17:00, "tomorrow" is tomorrow at 17:00.
    const QTime time = reader.time ? *reader.time : (reader.exactNow ? localNow.time() : defaultTime);
    // An invalid default time counts as midnight.
    return makeDate(day, time.isValid() ? time : QTime(0, 0), zone_);
}

bool VLRelativeDateParser::getDateValue(QDateTime* outDate, const QString& string, platform::Error* outError) const
{
    const std::optional<QDateTime> date = dateFromString(string, outError);
    if (!date)
        return false;
    // The output is written only on success and may be null when just the answer is wanted.
    if (outDate)
        *outDate = *date;
    return true;
}
