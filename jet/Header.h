// The database header on page 0: file signature, format version, and the
// RC4-masked area holding the text code page, the encryption key and the
// database password. Reading it decides the format; an encrypted or
// password-protected file is refused here with a clear JetError.
#pragma once

#include "jet/Format.h"

#include <cstdint>
#include <vector>

namespace jet {

class PageChannel;

struct DatabaseHeader {
    FormatVersion Version{};
    uint8_t VersionCode = 0;     // raw version byte
    uint16_t CodePage = 0;       // text code page (Jet 3 text)
    uint32_t DbKey = 0;          // nonzero: pages are encrypted
    bool HasPassword = false;    // a database password is set
    uint16_t SortOrder = 0;      // default collation id
    double CreationDate = 0.0;   // Jet 4 / ACE only

    // Reads and checks the header; throws JetError on a foreign, damaged,
    // encrypted or password-protected file.
    static DatabaseHeader Read(const PageChannel& channel);
    // The unmasked copy of the header's masked area (for tests and writers).
    static std::vector<uint8_t> Unmask(const uint8_t* masked, uint32_t length);
};

}  // namespace jet
