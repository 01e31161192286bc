/*
 * Builds identifiers by taking six bits from each of eleven random words as an index into a
 * 64-character alphabet, and checks a text against that same length and alphabet.
 */
#include "TesselFoundation/VLXMLIdentifier.h"

#include <QRandomGenerator>
#include <algorithm>

namespace {
constexpr int IdentifierLength = 11;
constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
static_assert(sizeof(Alphabet) - 1 == 64, "six bits per character");

bool isIdentifierCharacter(QChar c)
{
    // Explicit ASCII ranges, because QChar::isLetterOrNumber would also accept letters and digits
    // of other scripts.
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-' || u == '_';
}
} // namespace

QString VLXMLCreateID()
{
    // 64 divides 2^32, so taking six bits of each word keeps every character equally likely.
    quint32 words[IdentifierLength];
    // One 32-bit word per character, of which the loop uses the low six bits.
    QRandomGenerator::system()->fillRange(words);
    QString identifier(IdentifierLength, Qt::Uninitialized);
    for (int i = 0; i < IdentifierLength; ++i)
        identifier[i] = QLatin1Char(Alphabet[words[i] & 63]);
    return identifier;
}

bool VLXMLCreateIDIsValid(const QString& identifier)
{
    return identifier.size() == IdentifierLength && std::all_of(identifier.begin(), identifier.end(), isIdentifierCharacter);
}
