// Attachments: which names and data identifiers are safe, and renaming.
#include "VellocModel/Objects/VLMAttachment.h"

#include "VellocModel/VLMErrors.h"
#include "VellocModel/VLMTr.h"

// Exact matches of "." and ".." are refused, so a name such as "..a" still passes.
bool VLMAttachment::isSafeFileName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QChar(0)))
        return false;
    // The limit counts UTF-8 bytes, not characters: 127 times "é" is 254 bytes and passes, 128
    // times is 256 and is refused.
    return name.toUtf8().size() <= 255;
}

bool VLMAttachment::isSafeDataIdentifier(const QString& identifier)
{
    if (identifier.isEmpty() || identifier.size() > 64)
        return false;
    // isLetterOrNumber() also accepts letters outside ASCII, so the test below 128 is what keeps
    // "é" out.
    for (QChar c : identifier)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('-') && c != QLatin1Char('_'))
            return false;
    return true;
}

bool VLMAttachment::setName(const QString& name, platform::Error* outError)
{
    // Checked before storing, so a refused name leaves the old one in place.
    if (!isSafeFileName(name))
        return platform::setError(outError, platform::Error::make(VLMErrorDomain, VLMErrorUnsafeFileName,
                                                                  VLMTr::tr("“%1” cannot be used as an attachment name.").arg(name)));
    setStoredValue(NameIndex, name);
    return true;
}
