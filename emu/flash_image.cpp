/*
 * Fills an ElfImage from a firmware file, choosing the parser by content first and by file name
 * second. The two plain formats start from erased flash and zeroed RAM, copy their bytes in, and
 * take the entry point from the vector table last, once its word has been loaded. Failures return
 * false with a reason in error, and out may by then hold a partly loaded image.
 */
#include "flash_image.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "memory_map.h"

namespace emu {

namespace {

// The tail must be given in lower case, since just the name's characters are folded: "A.HEX"
// matches ".hex".
bool endsWith(const std::string& s, const char* tail) {
  const size_t n = std::strlen(tail);
  if (s.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != tail[i]) return false;
  return true;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void blank(ElfImage& out) {
  out = ElfImage{};
  out.flash.assign(kFlashSize, 0xFF);  // erased flash
  out.ram.assign(kRamSize, 0);
}

// The entry point, as the reset path finds it: word 1 of the vector table.
void entryFromVectors(ElfImage& out) { std::memcpy(&out.entry, out.flash.data() + 4, 4); }

}  // namespace

bool loadRawFlash(const std::vector<uint8_t>& bytes, const std::string& name, ElfImage& out, std::string& error) {
  // Eight bytes hold the first two vector words, the second of which entryFromVectors reads.
  if (bytes.size() < 8) {
    error = name + ": too short for a flash image (no vector table)";
    return false;
  }
  if (bytes.size() > kFlashSize) {
    error = name + ": " + std::to_string(bytes.size()) + " bytes do not fit the " + std::to_string(kFlashSize) +
            "-byte flash";
    return false;
  }
  blank(out);
  std::memcpy(out.flash.data(), bytes.data(), bytes.size());
  entryFromVectors(out);
  return true;
}

bool loadIntelHex(const std::string& text, const std::string& name, ElfImage& out, std::string& error) {
  blank(out);
  uint32_t base = 0;
  bool sawData = false, sawEnd = false;
  size_t lineNo = 0, pos = 0;
  // Text after the end-of-file record is not parsed. A last line without a newline is still taken,
  // because eol falls back to the text's size.
  while (pos < text.size() && !sawEnd) {
    size_t eol = text.find('\n', pos);
    if (eol == std::string::npos) eol = text.size();
    std::string line = text.substr(pos, eol - pos);
    pos = eol + 1;
    ++lineNo;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (line.empty()) continue;
    const std::string where = name + ": line " + std::to_string(lineNo);
    std::vector<uint8_t> rec;
    // The shortest record is a colon and five bytes (count, two of address, type, checksum), so 11
    // characters; whole digit pairs after the colon make the length odd. ":00000001FF" just
    // passes.
    bool ok = line[0] == ':' && line.size() % 2 == 1 && line.size() >= 11;
    for (size_t i = 1; ok && i < line.size(); i += 2) {
      const int hi = hexValue(line[i]), lo = hexValue(line[i + 1]);
      ok = hi >= 0 && lo >= 0;
      rec.push_back(static_cast<uint8_t>(hi << 4 | lo));
    }
    // Testing ok first keeps rec[0] from being read when no byte was decoded. The count byte must
    // then match the data present.
    if (!ok || rec.size() != 5u + rec[0]) {
      error = where + ": not an Intel HEX record";
      return false;
    }
    // The checksum byte makes the whole record add up to 0 modulo 256: 00 00 00 01 FF sums to
    // 0x100, which the cast cuts to 0.
    uint8_t sum = 0;
    for (uint8_t b : rec) sum = static_cast<uint8_t>(sum + b);
    if (sum != 0) {
      error = where + ": checksum does not match";
      return false;
    }
    const uint32_t offset = uint32_t{rec[1]} << 8 | rec[2];
    const uint8_t* data = rec.data() + 4;
    const uint8_t n = rec[0];
    switch (rec[3]) {
      case 0x00: {  // data
        const uint32_t at = base + offset;
        if (!inFlash(at, n)) {
          char buf[96];
          std::snprintf(buf, sizeof buf, ": data at 0x%08X, outside the flash", at);
          error = where + buf;
          return false;
        }
        std::memcpy(out.flash.data() + (at - kFlashBase), data, n);
        sawData = true;
        break;
      }
      case 0x01:  // end of file
        sawEnd = true;
        break;
      case 0x02:  // extended segment address
        if (n != 2) break;
        base = (uint32_t{data[0]} << 8 | data[1]) << 4;
        break;
      case 0x04:  // extended linear address
        if (n != 2) break;
        // Data bytes 08 00 give base 0x08000000, to which later data records add their 16-bit
        // offsets.
        base = (uint32_t{data[0]} << 8 | data[1]) << 16;
        break;
      case 0x03:  // start segment address, start linear address: the vector
      case 0x05:  // table decides where the core starts
        break;
      default:
        error = where + ": unknown record type " + std::to_string(rec[3]);
        return false;
    }
  }
  if (!sawData || !sawEnd) {
    error = name + (sawData ? ": no end-of-file record" : ": no data records");
    return false;
  }
  entryFromVectors(out);
  return true;
}

bool loadFirmware(const std::string& path, ElfImage& out, std::string& error) {
  std::vector<uint8_t> bytes;
  if (!readImageFile(path, bytes, error)) return false;
  // The magic number is tested before the name, so an ELF file called .bin is still loaded as ELF.
  if (bytes.size() >= 4 && std::memcmp(bytes.data(),
                                       "\x7f"
                                       "ELF",
                                       4) == 0)
    return loadElfBytes(bytes, path, out, error);
  if (endsWith(path, ".hex") || (!bytes.empty() && bytes[0] == ':'))
    return loadIntelHex(std::string(bytes.begin(), bytes.end()), path, out, error);
  if (endsWith(path, ".bin")) return loadRawFlash(bytes, path, out, error);
  // Neither: the ELF loader says what is wrong with it as an ELF file.
  if (loadElfBytes(bytes, path, out, error)) return true;
  error += " (nor Intel HEX .hex or raw flash .bin)";
  return false;
}

}  // namespace emu
