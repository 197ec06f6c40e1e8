// Unicode text through utf8proc.
#include "platform/unicode_text.h"

#include <utf8proc.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/cp437.h"
#include "platform/text_convert.h"

namespace unicode {

char32_t NextLong(std::string_view text, std::size_t& i) {
  char32_t cp;
  std::size_t length;
  if (!textconv::DecodeUtf8(text, i, cp, length)) {
    ++i;
    return kReplacement;
  }
  i += length;
  return cp;
}

bool IsValid(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    char32_t cp;
    std::size_t length;
    if (!textconv::DecodeUtf8(text, i, cp, length)) return false;
    i += length;
  }
  return true;
}

namespace {

bool StaysInNfcUncached(char32_t ch);
int CellsUncached(char32_t ch);

using detail::Look;

// A character that NFC leaves as it is wherever it stands: it combines with
// nothing before it and is its own canonical composition. Most text of a
// quiz is made of these, so a line of them needs no normalising at all.
bool StaysInNfcUncached(char32_t ch) {
  if (ch < 0x300) return true;  // nothing below the combining marks changes
  const utf8proc_property_t* p = utf8proc_get_property(static_cast<utf8proc_int32_t>(ch));
  if (p->combining_class != 0) return false;
  switch (p->category) {
    case UTF8PROC_CATEGORY_MN:
    case UTF8PROC_CATEGORY_MC:
    case UTF8PROC_CATEGORY_ME:
      return false;  // a mark may combine with the character before it
    default:
      break;
  }
  // The Hangul vowels and final consonants join the syllable before them.
  if ((ch >= 0x1161 && ch <= 0x1175) || (ch >= 0x11A8 && ch <= 0x11C2)) return false;
  if (p->decomp_seqindex == UINT16_MAX || p->decomp_type != 0) return true;  // no canonical form
  // A canonical decomposition: the character is its own composition unless
  // it is a singleton or excluded from composing.
  if (p->comp_exclusion) return false;
  utf8proc_int32_t parts[8];
  int last = 0;
  const utf8proc_ssize_t n = utf8proc_decompose_char(static_cast<utf8proc_int32_t>(ch), parts, 8,
                                                     UTF8PROC_DECOMPOSE, &last);
  return n >= 2;
}

// Valid UTF-8 of `text`, invalid bytes as U+FFFD, and whether it needs NFC.
std::string Repaired(std::string_view text, bool& needsNfc) {
  std::string out;
  out.reserve(text.size());
  needsNfc = false;
  for (std::size_t i = 0; i < text.size();) {
    const char32_t cp = Next(text, i);
    if (!StaysInNfc(cp)) needsNfc = true;
    cp437::AppendUtf8(out, cp);
  }
  return out;
}

std::string Mapped(std::string_view valid, int options) {
  utf8proc_uint8_t* result = nullptr;
  const utf8proc_ssize_t n =
      utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(valid.data()),
                   static_cast<utf8proc_ssize_t>(valid.size()), &result,
                   static_cast<utf8proc_option_t>(options));
  if (n < 0) return std::string(valid);  // out of memory: the text as it is
  std::string out(reinterpret_cast<const char*>(result), static_cast<std::size_t>(n));
  std::free(result);
  return out;
}

}  // namespace

bool IsNfc(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    // A whole two-byte character (Latin, Greek, Cyrillic...) decoded here.
    if (b >= 0xC2 && b <= 0xDF && i + 1 < text.size()) {
      const auto c = static_cast<unsigned char>(text[i + 1]);
      if ((c & 0xC0) == 0x80) {
        if (!StaysInNfc(static_cast<char32_t>(((b & 0x1F) << 6) | (c & 0x3F)))) return false;
        i += 2;
        continue;
      }
    }
    char32_t cp;
    std::size_t length;
    if (!textconv::DecodeUtf8(text, i, cp, length) || !StaysInNfc(cp)) return false;
    i += length;
  }
  return true;
}

std::string Normalize(std::string_view text) {
  bool slow = false;
  // Fast path: valid text of characters NFC keeps as they are.
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    char32_t cp;
    std::size_t length;
    if (!textconv::DecodeUtf8(text, i, cp, length) || !StaysInNfc(cp)) {
      slow = true;
      break;
    }
    i += length;
  }
  if (!slow) return std::string(text);
  bool needsNfc;
  std::string valid = Repaired(text, needsNfc);
  if (!needsNfc) return valid;
  return Mapped(valid, UTF8PROC_STABLE | UTF8PROC_COMPOSE);
}

std::size_t NormalizeInto(std::string_view text, char* out, std::size_t capacity,
                          std::size_t characters) {
  // Fast path: valid text of characters NFC keeps, copied as far as the cut.
  std::size_t i = 0, count = 0;
  bool slow = false;
  while (i < text.size() && count < characters) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      ++i;
    } else {
      const std::size_t at = i;
      const char32_t cp = Next(text, i);
      if ((cp == kReplacement && !(i - at == 3 && text.substr(at, 3) == "\xEF\xBF\xBD")) ||
          !StaysInNfc(cp)) {
        i = at;
        slow = true;
        break;
      }
    }
    ++count;
  }
  std::string normal;
  std::string_view kept = text.substr(0, i);
  if (slow) {
    normal = Normalize(text);
    kept = std::string_view(normal).substr(0, PrefixBytes(normal, characters));
  }
  // Never a character cut in two at the end of the room.
  std::size_t n = kept.size();
  if (n > capacity) {
    n = capacity;
    while (n > 0 && (static_cast<unsigned char>(kept[n]) & 0xC0) == 0x80) --n;
  }
  if (n) std::memmove(out, kept.data(), n);
  return n;
}

std::string FoldCase(std::string_view text) {
  bool needsNfc;
  const std::string valid = Repaired(text, needsNfc);
  return Mapped(valid, UTF8PROC_STABLE | UTF8PROC_COMPOSE | UTF8PROC_CASEFOLD);
}

namespace {
// The decomposed case fold of `text` into `out` (room for `room` scalar
// values); -1 when it does not fit or the text is no UTF-8.
utf8proc_ssize_t Folded(std::string_view text, utf8proc_int32_t* out, utf8proc_ssize_t room) {
  return utf8proc_decompose(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                            static_cast<utf8proc_ssize_t>(text.size()), out, room,
                            static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_DECOMPOSE |
                                                           UTF8PROC_CASEFOLD));
}
}  // namespace

bool SameFolded(std::string_view a, std::string_view b) {
  if (a == b) return true;  // a right answer typed as stored
  // Room for a line of the quiz however it folds (ß is two, a ligature up
  // to three, each with its marks).
  constexpr utf8proc_ssize_t kRoom = 4096;
  utf8proc_int32_t left[kRoom], right[kRoom];
  const utf8proc_ssize_t n = Folded(a, left, kRoom);
  const utf8proc_ssize_t m = Folded(b, right, kRoom);
  if (n < 0 || m < 0 || n > kRoom || m > kRoom) return FoldCase(a) == FoldCase(b);
  return n == m && std::memcmp(left, right, sizeof(utf8proc_int32_t) * static_cast<std::size_t>(n)) == 0;
}

std::size_t Characters(std::string_view text) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size(); ++n) Next(text, i);
  return n;
}

std::size_t PrefixBytes(std::string_view text, std::size_t characters) {
  if (text.size() <= characters) return text.size();  // no character takes less than a byte
  std::size_t i = 0;
  for (std::size_t n = 0; n < characters && i < text.size(); ++n) Next(text, i);
  return i;
}

int Cells(char32_t ch) { return ch < 0x300 ? 1 : Look(ch).cells; }

namespace detail {
Known known[512];

const Known& Learn(char32_t ch) {
  Known& k = known[ch & 511];
  k.ch = ch;
  k.cells = static_cast<std::int8_t>(CellsUncached(ch));
  k.staysInNfc = StaysInNfcUncached(ch);
  const int byte = cp437::FromUnicode(ch);
  k.byte = static_cast<std::int16_t>(byte >= 0x80 ? byte : -1);
  return k;
}
}  // namespace detail

namespace {
int CellsUncached(char32_t ch) {
  if (ch < 0x300) return 1;
  const int width = utf8proc_charwidth(static_cast<utf8proc_int32_t>(ch));
  if (width >= 2) return 2;
  if (width == 1) return 1;
  switch (utf8proc_category(static_cast<utf8proc_int32_t>(ch))) {
    case UTF8PROC_CATEGORY_MN:
    case UTF8PROC_CATEGORY_ME:
    case UTF8PROC_CATEGORY_MC:
    case UTF8PROC_CATEGORY_CF:
      return 0;
    default:
      return 1;  // unassigned and the like: a cell of its own
  }
}
}  // namespace

}  // namespace unicode
