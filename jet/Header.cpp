// Header parsing: signature, version byte, RC4 unmasking of the header area.
#include "jet/Header.h"

#include "jet/Bytes.h"
#include "jet/Format.h"
#include "jet/JetError.h"
#include "jet/PageChannel.h"

#include <cstring>

namespace jet {

namespace {

// The same key serves every file, so Unmask needs nothing from the file but the masked bytes.
constexpr uint32_t HeaderMaskKey = 0x6B39DAC7;  // fixed RC4 key of the header mask
constexpr uint32_t SignatureOffset = 4;
// sizeof counts the terminating NUL, so the memcmp in Read also requires a zero byte right after
// the text: 16 bytes in all.
constexpr char JetSignature[] = "Standard Jet DB";
constexpr char AceSignature[] = "Standard ACE DB";

// RC4 key stream of the given length.
std::vector<uint8_t> KeyStream(const uint8_t* key, size_t keyLength, size_t length) {
    // Key scheduling: the uint8_t index wraps mod 256, and the key bytes repeat every keyLength.
    uint8_t s[256];
    for (int i = 0; i < 256; ++i) s[i] = uint8_t(i);
    uint8_t j = 0;
    for (int i = 0; i < 256; ++i) {
        j = uint8_t(j + s[i] + key[size_t(i) % keyLength]);
        std::swap(s[i], s[j]);
    }
    std::vector<uint8_t> out(length);
    uint8_t a = 0, b = 0;
    // Each output byte advances the permutation, so the stream depends on the requested length
    // only by how far it runs.
    for (size_t n = 0; n < length; ++n) {
        a = uint8_t(a + 1);
        b = uint8_t(b + s[a]);
        std::swap(s[a], s[b]);
        out[n] = s[uint8_t(s[a] + s[b])];
    }
    return out;
}

// Version codes 2 to 6 each keep their own enum value but share one format table. Any other code
// throws and names the file.
FormatVersion VersionFromCode(uint8_t code, const std::string& path) {
    switch (code) {
    case 0: return FormatVersion::Jet3;
    case 1: return FormatVersion::Jet4;
    case 2: return FormatVersion::Ace12;
    case 3: return FormatVersion::Ace14;
    case 4: return FormatVersion::Ace15;
    case 5: return FormatVersion::Ace16;
    case 6: return FormatVersion::Ace17;
    default: break;
    }
    throw JetError("unknown format version code " + std::to_string(code), ErrorContext{path, {}, {}, 0});
}

}  // namespace

// XOR with the key stream undoes itself, so the same call masks a plain area and unmasks a masked
// one.
std::vector<uint8_t> DatabaseHeader::Unmask(const uint8_t* masked, uint32_t length) {
    uint8_t key[4];
    WriteU32(key, HeaderMaskKey);
    std::vector<uint8_t> stream = KeyStream(key, 4, length);
    for (uint32_t i = 0; i < length; ++i) stream[i] ^= masked[i];
    return stream;
}

DatabaseHeader DatabaseHeader::Read(const PageChannel& channel) {
    const std::string& path = channel.Path();
    ErrorContext where{path, {}, {}, 0};
    // Checked before Bytes(0, 2048), so that read stays inside the file; 2048 is the smallest page
    // size (Jet 3).
    if (channel.FileSize() < 2048) throw JetError("not an Access database: file too short", where);
    const uint8_t* p = channel.Bytes(0, 2048);
    bool jet = std::memcmp(p + SignatureOffset, JetSignature, sizeof JetSignature) == 0;
    bool ace = std::memcmp(p + SignatureOffset, AceSignature, sizeof AceSignature) == 0;
    if (p[0] != 0x00 || p[1] != 0x01 || !(jet || ace))
        throw JetError("not an Access database: unknown file signature", where);

    DatabaseHeader header;
    // The format is not known yet, so the Jet 3 offset is used; MakeJet4 leaves
    // HeaderVersionOffset unchanged, so one offset fits every version.
    header.VersionCode = p[FormatFor(FormatVersion::Jet3).HeaderVersionOffset];
    header.Version = VersionFromCode(header.VersionCode, path);
    const Format& format = FormatFor(header.Version);
    // Jet 4 and ACE pages are 4096 bytes, so a 3000-byte file passes the first check but fails
    // here.
    if (channel.FileSize() < format.PageSize)
        throw JetError("not an Access database: file shorter than one page", where);

    std::vector<uint8_t> area = Unmask(p + format.HeaderMaskedOffset, format.HeaderMaskedLength);
    // Turns an absolute header offset into an index in the unmasked copy, e.g. the Jet 3 code page
    // at 0x3C is area[0x3C - 0x18] = area[36].
    auto field = [&](uint32_t offset) { return area.data() + (offset - format.HeaderMaskedOffset); };
    header.CodePage = ReadU16(field(format.HeaderCodePageOffset));
    header.DbKey = ReadU32(field(format.HeaderDbKeyOffset));
    header.SortOrder = ReadU16(field(format.HeaderSortOrderOffset));

    // A date within the int32 range is truncated into the mask, e.g. 36526.75 gives 36526. A date
    // outside that range, or a Jet 3 header, leaves the mask all zero.
    uint8_t mask[4] = {0, 0, 0, 0};
    if (format.HeaderCreationDateOffset) {
        header.CreationDate = ReadF64(field(format.HeaderCreationDateOffset));
        double date = header.CreationDate;
        if (date > -2147483648.0 && date < 2147483648.0) WriteU32(mask, uint32_t(int32_t(date)));
    }
    const uint8_t* password = field(format.HeaderPasswordOffset);
    // After the mask is removed, any nonzero password byte counts as a set password.
    for (uint32_t i = 0; i < format.HeaderPasswordLength; ++i)
        if ((password[i] ^ mask[i % 4]) != 0) header.HasPassword = true;

    if (header.DbKey != 0)
        throw JetError("the database is encrypted; encrypted databases cannot be read", where);
    if (header.HasPassword)
        throw JetError("the database is protected by a password; remove the password in Access first", where);
    return header;
}

}  // namespace jet
