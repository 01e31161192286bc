// platform::PropertyList::read on arbitrary bytes, XML or binary (the format is
// found from the bytes, as for a settings file or a restored window state).
// Whatever it holds, reading answers a value or error 3840, never a crash.
// A value it reads is then written back in both formats: what the reader
// accepts is what the rest of the program passes to the writer.
#include "FuzzSupport.h"

#include "Platform/PropertyList.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::initialize(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = fuzz::bytes(data, size);
    platform::PropertyListFormat format = platform::PropertyListFormat::XML;
    platform::Error error;
    const std::optional<QVariant> value = platform::PropertyList::read(input, &format, &error);
    if (!value) {
        fuzz::note("refused:", error.localizedFailureReason());
        if (error.domain() != platform::CocoaErrorDomain || error.code() != platform::PropertyListReadCorruptError)
            fuzz::fail("refused with another error than PropertyListReadCorruptError");
        return 0;
    }
    fuzz::note(format == platform::PropertyListFormat::XML ? "read XML" : "read binary");
    (void)platform::PropertyList::readDictionary(input);
    (void)platform::PropertyList::write(*value, platform::PropertyListFormat::XML);
    (void)platform::PropertyList::write(*value, platform::PropertyListFormat::Binary);
    return 0;
}
