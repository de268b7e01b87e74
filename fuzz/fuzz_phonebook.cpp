// pb.db and import files may hold anything: reading them must work for any
// bytes, and whatever was read must survive being written and read again.
#include "phonebook/PhoneBookFile.h"
#include "phonebook/PhoneBookRules.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    const QList<PhoneEntry> book = PhoneBookFile::fromBytes(bytes);
    const QString text = PhoneBookText::compose(book);
    if (PhoneBookText::parse(text) != book)
        std::abort();

    const auto import = PhoneBookRules::importLines(bytes, 0);
    if (import.taken.size() > PhoneBookRules::MaxEntries)
        std::abort();
    if (PhoneBookText::parse(PhoneBookText::compose(import.taken)) != import.taken)
        std::abort();
    return 0;
}
