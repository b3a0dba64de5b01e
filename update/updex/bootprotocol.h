#pragma once
// Boot loader protocol of the V-TAN-100, spoken by updex and served by vtan-sim.
//
// The boot loader is a Modbus RTU server of its own (address 192, 115200 8E1
// by default) that is reached after command 26 to the running controller.
// Everything is holding registers: function 03 reads, function 16 writes.
// 32-bit values take two registers, high word first; data bytes go two to a
// register, the first byte in the high half, an odd last byte padded with 0.
//
//   100..107 identification (read only)
//     100  magic 0x5654 ("VT")       101  device type 100 (V-TAN-100)
//     102  mode: 1 = boot loader     103  boot loader version x1000
//     104  protocol version (1)      105  largest block in bytes (even, 2..238)
//     106..107 flash capacity in bytes
//   110      status of the last command: 0 done, or a negative error code
//   120..    command: 120 = code, then its arguments
//     1 erase:  121..122 image size; prepares an empty application area
//     2 verify: 121..122 image size, 123..124 CRC-32 of the whole image
//     3 start:  leaves the boot loader and runs the verified application
//   200..    block: 200..201 offset, 202 length in bytes (1..largest block),
//            203 CRC-16 of the block's bytes, 204.. the bytes
//
// Blocks are written in order from offset 0; a block repeated at the offset
// of the previous one is taken again, so a write whose reply was lost can be
// sent once more. A command or block the boot loader cannot carry out is
// answered with exception 4 (server device failure) and its reason is left
// in the status register as one of the device error codes below.
//
// Image header (optional): an image that starts with the bytes "VTFW"
// followed by the firmware version x1000 as a 16-bit number (high byte
// first) reports that version once it has been started. Any other image is
// taken as it is.
#include <cstddef>
#include <cstdint>

namespace Boot {

constexpr int kDefaultAddress = 192;

constexpr int kIdentStart = 100;
constexpr int kIdentCount = 8;
constexpr int kStatusRegister = 110;
constexpr int kCommandStart = 120;
constexpr int kCommandMaxCount = 5;
constexpr int kBlockStart = 200;
constexpr int kBlockHeader = 4;              // offset (2), length, CRC-16
constexpr int kMaxBlockBytes = 2 * (123 - kBlockHeader);   // one write request: 238

constexpr uint16_t kMagic = 0x5654;
constexpr uint16_t kDeviceType = 100;
constexpr uint16_t kModeBootloader = 1;
constexpr uint16_t kProtocolVersion = 1;

// Positions inside the identification block.
enum IdentField { IdMagic, IdDeviceType, IdMode, IdBootVersion, IdProtocol, IdBlockBytes, IdCapacityHigh, IdCapacityLow };

enum Command : uint16_t { CmdErase = 1, CmdVerify = 2, CmdStart = 3 };

// Device error codes the boot loader leaves in the status register.
enum DeviceError : int16_t {
    DevDone = 0,
    DevNotErased = -1003,          // block or verify before an erase
    DevFlashWrite = -1005,         // the flash refused a block
    DevRequestLength = -1007,      // block length out of range or not matching the request
    DevInvalidCommand = -1008,
    DevIntegrity = -1011,          // a block's CRC-16 does not match its bytes
    DevWriteSector = -1012,        // a block out of order
    DevNoApplication = -1020,      // start without a verified image
    DevImageSize = -1021,          // erase size 0 or beyond the flash, verify size not written
    DevCompare = -1029,            // verify: the written image's CRC-32 differs
};

constexpr char kHeaderMagic[4] = {'V', 'T', 'F', 'W'};

// CRC-16 of a block: Modbus polynomial (0xA001 reflected), initial 0xFFFF.
inline uint16_t crc16(const uint8_t *data, size_t size)
{
    uint16_t crc = 0xFFFF;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int b = 0; b < 8; ++b)
            crc = (crc & 1) ? uint16_t((crc >> 1) ^ 0xA001) : uint16_t(crc >> 1);
    }
    return crc;
}

// CRC-32 of the whole image: IEEE 802.3 (0xEDB88320 reflected), as zlib.
inline uint32_t crc32(const uint8_t *data, size_t size)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int b = 0; b < 8; ++b)
            crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}

inline uint16_t high16(uint32_t v) { return uint16_t(v >> 16); }
inline uint16_t low16(uint32_t v) { return uint16_t(v & 0xFFFF); }
inline uint32_t join32(uint16_t high, uint16_t low) { return (uint32_t(high) << 16) | low; }

// Registers needed for n data bytes.
inline int dataRegisters(int bytes) { return (bytes + 1) / 2; }

// Version from the image header, or -1 when the image has none.
inline int headerVersion(const uint8_t *image, size_t size)
{
    if (size < 6)
        return -1;
    for (int i = 0; i < 4; ++i)
        if (image[i] != uint8_t(kHeaderMagic[i]))
            return -1;
    return (image[4] << 8) | image[5];
}

} // namespace Boot
