/*
 * Serialises the dictionary to XML in memory first and passes only finished bytes to the atomic
 * file writer, so failed serialisation leaves the disk untouched.
 */
#include "App/Extensions/PropertyListDictionaryWriting.h"

#include "Platform/AtomicFile.h"
#include "Platform/PropertyList.h"

namespace velloc {

bool writePropertyListAtomicallyToURL(const QVariantMap& dictionary, const QUrl& fileURL, platform::Error* outError)
{
    const auto data = platform::PropertyList::write(dictionary, platform::PropertyListFormat::XML, outError);
    if (!data)
        return false;
    return platform::AtomicFile::write(fileURL.toLocalFile(), *data, outError);
}

} // namespace velloc
