// HTML to plain text, by one pass over the text.
#include "quiztool/formats/html_text.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace quiztool {
namespace {

// Turns HTML into plain text, writes plain text as HTML, and tells whether a text reads as HTML.
// HtmlToText walks its input once and holds each plain blank back as a flag until a character
// follows, which is how runs of blanks shrink and edges lose theirs. It and LooksLikeHtml share
// DecodeEntity, so both agree on what an entity is, and NextOf, whose searches only go forward.
// Text is appended and the media count added to, never reset, so one count can run over many
// fields before WarnMediaDropped reports it.
struct Entity {
  const char* name;
  char32_t codePoint;
};

// The named entities of HTML 4 and &apos;, in byte order of their names.
constexpr Entity kEntities[] = {
    {"AElig", 0xC6}, {"Aacute", 0xC1}, {"Acirc", 0xC2}, {"Agrave", 0xC0}, {"Alpha", 0x391},
    {"Aring", 0xC5}, {"Atilde", 0xC3}, {"Auml", 0xC4}, {"Beta", 0x392}, {"Ccedil", 0xC7},
    {"Chi", 0x3A7}, {"Dagger", 0x2021}, {"Delta", 0x394}, {"ETH", 0xD0}, {"Eacute", 0xC9},
    {"Ecirc", 0xCA}, {"Egrave", 0xC8}, {"Epsilon", 0x395}, {"Eta", 0x397}, {"Euml", 0xCB},
    {"Gamma", 0x393}, {"Iacute", 0xCD}, {"Icirc", 0xCE}, {"Igrave", 0xCC}, {"Iota", 0x399},
    {"Iuml", 0xCF}, {"Kappa", 0x39A}, {"Lambda", 0x39B}, {"Mu", 0x39C}, {"Ntilde", 0xD1},
    {"Nu", 0x39D}, {"OElig", 0x152}, {"Oacute", 0xD3}, {"Ocirc", 0xD4}, {"Ograve", 0xD2},
    {"Omega", 0x3A9}, {"Omicron", 0x39F}, {"Oslash", 0xD8}, {"Otilde", 0xD5}, {"Ouml", 0xD6},
    {"Phi", 0x3A6}, {"Pi", 0x3A0}, {"Prime", 0x2033}, {"Psi", 0x3A8}, {"Rho", 0x3A1},
    {"Scaron", 0x160}, {"Sigma", 0x3A3}, {"THORN", 0xDE}, {"Tau", 0x3A4}, {"Theta", 0x398},
    {"Uacute", 0xDA}, {"Ucirc", 0xDB}, {"Ugrave", 0xD9}, {"Upsilon", 0x3A5}, {"Uuml", 0xDC},
    {"Xi", 0x39E}, {"Yacute", 0xDD}, {"Yuml", 0x178}, {"Zeta", 0x396}, {"aacute", 0xE1},
    {"acirc", 0xE2}, {"acute", 0xB4}, {"aelig", 0xE6}, {"agrave", 0xE0}, {"alefsym", 0x2135},
    {"alpha", 0x3B1}, {"amp", 0x26}, {"and", 0x2227}, {"ang", 0x2220}, {"apos", 0x27},
    {"aring", 0xE5}, {"asymp", 0x2248}, {"atilde", 0xE3}, {"auml", 0xE4}, {"bdquo", 0x201E},
    {"beta", 0x3B2}, {"brvbar", 0xA6}, {"bull", 0x2022}, {"cap", 0x2229}, {"ccedil", 0xE7},
    {"cedil", 0xB8}, {"cent", 0xA2}, {"chi", 0x3C7}, {"circ", 0x2C6}, {"clubs", 0x2663},
    {"cong", 0x2245}, {"copy", 0xA9}, {"crarr", 0x21B5}, {"cup", 0x222A}, {"curren", 0xA4},
    {"dArr", 0x21D3}, {"dagger", 0x2020}, {"darr", 0x2193}, {"deg", 0xB0}, {"delta", 0x3B4},
    {"diams", 0x2666}, {"divide", 0xF7}, {"eacute", 0xE9}, {"ecirc", 0xEA}, {"egrave", 0xE8},
    {"empty", 0x2205}, {"emsp", 0x2003}, {"ensp", 0x2002}, {"epsilon", 0x3B5}, {"equiv", 0x2261},
    {"eta", 0x3B7}, {"eth", 0xF0}, {"euml", 0xEB}, {"euro", 0x20AC}, {"exist", 0x2203},
    {"fnof", 0x192}, {"forall", 0x2200}, {"frac12", 0xBD}, {"frac14", 0xBC}, {"frac34", 0xBE},
    {"frasl", 0x2044}, {"gamma", 0x3B3}, {"ge", 0x2265}, {"gt", 0x3E}, {"hArr", 0x21D4},
    {"harr", 0x2194}, {"hearts", 0x2665}, {"hellip", 0x2026}, {"iacute", 0xED}, {"icirc", 0xEE},
    {"iexcl", 0xA1}, {"igrave", 0xEC}, {"image", 0x2111}, {"infin", 0x221E}, {"int", 0x222B},
    {"iota", 0x3B9}, {"iquest", 0xBF}, {"isin", 0x2208}, {"iuml", 0xEF}, {"kappa", 0x3BA},
    {"lArr", 0x21D0}, {"lambda", 0x3BB}, {"lang", 0x2329}, {"laquo", 0xAB}, {"larr", 0x2190},
    {"lceil", 0x2308}, {"ldquo", 0x201C}, {"le", 0x2264}, {"lfloor", 0x230A}, {"lowast", 0x2217},
    {"loz", 0x25CA}, {"lrm", 0x200E}, {"lsaquo", 0x2039}, {"lsquo", 0x2018}, {"lt", 0x3C},
    {"macr", 0xAF}, {"mdash", 0x2014}, {"micro", 0xB5}, {"middot", 0xB7}, {"minus", 0x2212},
    {"mu", 0x3BC}, {"nabla", 0x2207}, {"nbsp", 0xA0}, {"ndash", 0x2013}, {"ne", 0x2260},
    {"ni", 0x220B}, {"not", 0xAC}, {"notin", 0x2209}, {"nsub", 0x2284}, {"ntilde", 0xF1},
    {"nu", 0x3BD}, {"oacute", 0xF3}, {"ocirc", 0xF4}, {"oelig", 0x153}, {"ograve", 0xF2},
    {"oline", 0x203E}, {"omega", 0x3C9}, {"omicron", 0x3BF}, {"oplus", 0x2295}, {"or", 0x2228},
    {"ordf", 0xAA}, {"ordm", 0xBA}, {"oslash", 0xF8}, {"otilde", 0xF5}, {"otimes", 0x2297},
    {"ouml", 0xF6}, {"para", 0xB6}, {"part", 0x2202}, {"permil", 0x2030}, {"perp", 0x22A5},
    {"phi", 0x3C6}, {"pi", 0x3C0}, {"piv", 0x3D6}, {"plusmn", 0xB1}, {"pound", 0xA3},
    {"prime", 0x2032}, {"prod", 0x220F}, {"prop", 0x221D}, {"psi", 0x3C8}, {"quot", 0x22},
    {"rArr", 0x21D2}, {"radic", 0x221A}, {"rang", 0x232A}, {"raquo", 0xBB}, {"rarr", 0x2192},
    {"rceil", 0x2309}, {"rdquo", 0x201D}, {"real", 0x211C}, {"reg", 0xAE}, {"rfloor", 0x230B},
    {"rho", 0x3C1}, {"rlm", 0x200F}, {"rsaquo", 0x203A}, {"rsquo", 0x2019}, {"sbquo", 0x201A},
    {"scaron", 0x161}, {"sdot", 0x22C5}, {"sect", 0xA7}, {"shy", 0xAD}, {"sigma", 0x3C3},
    {"sigmaf", 0x3C2}, {"sim", 0x223C}, {"spades", 0x2660}, {"sub", 0x2282}, {"sube", 0x2286},
    {"sum", 0x2211}, {"sup", 0x2283}, {"sup1", 0xB9}, {"sup2", 0xB2}, {"sup3", 0xB3},
    {"supe", 0x2287}, {"szlig", 0xDF}, {"tau", 0x3C4}, {"there4", 0x2234}, {"theta", 0x3B8},
    {"thetasym", 0x3D1}, {"thinsp", 0x2009}, {"thorn", 0xFE}, {"tilde", 0x2DC}, {"times", 0xD7},
    {"trade", 0x2122}, {"uArr", 0x21D1}, {"uacute", 0xFA}, {"uarr", 0x2191}, {"ucirc", 0xFB},
    {"ugrave", 0xF9}, {"uml", 0xA8}, {"upsih", 0x3D2}, {"upsilon", 0x3C5}, {"uuml", 0xFC},
    {"weierp", 0x2118}, {"xi", 0x3BE}, {"yacute", 0xFD}, {"yen", 0xA5}, {"yuml", 0xFF},
    {"zeta", 0x3B6}, {"zwj", 0x200D}, {"zwnj", 0x200C},
};

// The first byte tells the length and each later one carries six bits: U+00E9 gives C3 A9, U+2022
// gives E2 80 A2. The range is not checked here; DecodeEntity turns away surrogates and anything
// above 0x10FFFF before it calls.
void AppendUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// ASCII blanks only. A non-breaking blank is the two bytes C2 A0 in UTF-8, so it does not match
// and is not run together with others.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Reads the name at the very start of the text and stops at the first character that is no ASCII
// letter or digit: "BR/>" gives "br", "H1 class" gives "h1". A text starting with '!' or '?' gives
// "", which matches no tag.
std::string LowerName(std::string_view text) {
  std::string name;
  for (char c : text) {
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) break;
    name += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  }
  return name;
}

// Tags whose edges part the words on either side.
bool Parts(const std::string& tag) {
  // Compared exactly, so the name must already be in lower case, as LowerName gives it.
  static const char* const kBlocks[] = {"br", "div", "p", "li", "ul", "ol", "tr", "td", "th",
                                        "hr", "h1", "h2", "h3", "h4", "h5", "h6", "table",
                                        "blockquote", "pre", "dd", "dt"};
  for (const char* b : kBlocks)
    if (tag == b) return true;
  return false;
}

bool Media(const std::string& tag) { return tag == "img" || tag == "audio" || tag == "video"; }

// Where the next `c` at or after a place stands, each search going on from
// where the last one ended: the pass stays linear however many '<' or '['
// come without their closing character (once none is left, none is
// looked for again).
class NextOf {
 public:
  NextOf(std::string_view text, char c) : text_(text), c_(c) {}
  // The places asked for must not go down: a stored place at or after `i` is returned without a
  // look at what lies between. With '>' at 10, From(3) searches, From(7) answers 10 at once and
  // From(11) searches again.
  std::size_t From(std::size_t i) {
    if (!known_ || (at_ != std::string_view::npos && at_ < i)) {
      at_ = text_.find(c_, i);
      known_ = true;
    }
    return at_;
  }

 private:
  std::string_view text_;
  char c_;
  bool known_ = false;
  std::size_t at_ = 0;
};

}  // namespace

// On false nothing has been added to `out`, but `end` may already be changed, so callers use it
// only after true.
bool DecodeEntity(std::string_view html, std::size_t p, std::string& out, std::size_t& end) {
  // No name is longer than 32: the ';' is looked for that far and no
  // further, so that a text of '&'s costs a look at each, not a scan.
  std::size_t semicolon = html.substr(p, 34).find(';');
  if (semicolon == std::string_view::npos || semicolon > 32) return false;
  semicolon += p;
  // For "&amp;" the ';' is 4 past the '&', so the body is the 3 characters between them and `end`
  // is p + 5.
  const std::string_view body = html.substr(p + 1, semicolon - p - 1);
  end = semicolon + 1;
  if (!body.empty() && body[0] == '#') {
    const bool hex = body.size() > 1 && (body[1] == 'x' || body[1] == 'X');
    const std::string_view digits = body.substr(hex ? 2 : 1);
    // Eight digits are the most that cannot overflow 32 bits: FFFFFFFF in hexadecimal just fits.
    // Leading zeros count towards the eight.
    if (digits.empty() || digits.size() > 8) return false;
    char32_t c = 0;
    for (char d : digits) {
      int v;
      if (d >= '0' && d <= '9') v = d - '0';
      else if (hex && d >= 'a' && d <= 'f') v = d - 'a' + 10;
      else if (hex && d >= 'A' && d <= 'F') v = d - 'A' + 10;
      else return false;
      c = c * (hex ? 16 : 10) + static_cast<char32_t>(v);
    }
    // Zero, values past the last Unicode character and the surrogates are no characters, so the
    // reference stays in the text as it was written.
    if (c == 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    AppendUtf8(c, out);
    return true;
  }
  // The binary search relies on the table's byte order; an entry put in the wrong place could be
  // missed, or hide others. Case matters: "Dagger" and "dagger" are two entries.
  const auto* found = std::lower_bound(
      std::begin(kEntities), std::end(kEntities), body,
      [](const Entity& e, std::string_view name) { return std::string_view(e.name) < name; });
  // lower_bound gives the first name not below `body`, which may be a different one, so equality
  // is still to be checked.
  if (found == std::end(kEntities) || std::string_view(found->name) != body) return false;
  AppendUtf8(found->codePoint, out);
  return true;
}

// Each turn of the loop handles one blank, comment, tag, sound reference, entity or run of text
// and moves `i` past it. What looks like markup but is not complete falls through to the ordinary
// text at the end, so it is kept.
void HtmlToText(std::string_view html, std::string& out, std::size_t& media) {
  // `out` may already hold text; "at the beginning" means this place, not an empty string.
  const std::size_t start = out.size();
  bool blank = false;  // a blank is due before the next character
  const auto put = [&](std::string_view text) {
    // A blank is written only when something follows it and something of this field came before,
    // so none is left at either edge.
    if (blank && out.size() > start) out += ' ';
    blank = false;
    out += text;
  };
  std::string decoded;
  NextOf nextGreater(html, '>'), nextBracket(html, ']');
  for (std::size_t i = 0; i < html.size();) {
    const char c = html[i];
    if (IsBlank(c)) {
      blank = true;
      ++i;
      continue;
    }
    if (c == '<' && i + 1 < html.size()) {
      // Must come before the test for tags: '!' counts as a tag there, and "<!-- a > b -->" would
      // then end at its first '>', leaving " b -->" as text.
      if (html.compare(i, 4, "<!--") == 0) {
        // A plain find is enough here: a comment that is not closed takes the rest of the text, so
        // the search can fail only once.
        const std::size_t close = html.find("-->", i + 4);
        i = close == std::string_view::npos ? html.size() : close + 3;
        continue;
      }
      const char n = html[i + 1];
      const bool closing = n == '/';
      const std::size_t nameAt = i + (closing ? 2 : 1);
      // A '<' with no letter, '!' or '?' after it is text, so "1 < 2" keeps its sign.
      const bool tag = nameAt < html.size() &&
                       (std::isalpha(static_cast<unsigned char>(html[nameAt])) || n == '!' || n == '?');
      if (tag) {
        const std::size_t close = nextGreater.From(i);
        if (close != std::string_view::npos) {
          const std::string name = LowerName(html.substr(nameAt));
          if (Parts(name)) blank = true;
          // Only the opening tag counts, so <audio ...></audio> is one reference, not two.
          if (!closing && Media(name)) ++media;
          i = close + 1;
          // The text of a script or a style is no part of the field.
          if (!closing && (name == "script" || name == "style")) {
            std::size_t at = i;
            // Looks for the closing tag of the same name, in either case; another "</" inside a
            // script, as in a quoted "</b>", is passed over. Without a closing tag the rest of the
            // text is dropped.
            while ((at = html.find("</", at)) != std::string_view::npos &&
                   LowerName(html.substr(at + 2)) != name)
              at += 2;
            const std::size_t after =
                at == std::string_view::npos ? at : html.find('>', at);
            i = after == std::string_view::npos ? html.size() : after + 1;
          }
          continue;
        }
      }
    }
    // Without a ']' further on, the '[' falls through and stays as text.
    if (c == '[' && html.compare(i, 7, "[sound:") == 0) {
      const std::size_t close = nextBracket.From(i);
      if (close != std::string_view::npos) {
        ++media;
        // The reference leaves a blank in its place, so "a[sound:x]b" becomes "a b" and not "ab".
        blank = true;
        i = close + 1;
        continue;
      }
    }
    if (c == '&') {
      // Decoded aside from `out`, because a blank must be told from other characters before
      // anything is written.
      decoded.clear();
      std::size_t end;
      if (DecodeEntity(html, i, decoded, end)) {
        i = end;
        // A non-breaking blank stands as it is, at an edge or beside
        // another blank too, as a browser shows it (so that text made
        // HTML with its blanks kept comes back whole); a plain one runs
        // together with its neighbours.
        if (decoded == " ") {
          blank = true;
        } else if (decoded == "\xC2\xA0") {
          // A plain blank still due goes out first, then the non-breaking one as a blank of its
          // own: "a &nbsp;b" comes out with two blanks between the letters.
          if (blank && out.size() > start) out += ' ';
          blank = false;
          out += ' ';
        } else {
          put(decoded);
        }
        continue;
      }
    }
    // A run of ordinary text.
    std::size_t j = i + 1;
    // The run starts one past `i`, so a '<', '&' or '[' that proved to be text is taken along and
    // the loop always moves on. The bytes of a multi-byte UTF-8 character match none of these and
    // stay together.
    while (j < html.size() && !IsBlank(html[j]) && html[j] != '<' && html[j] != '&' &&
           html[j] != '[')
      ++j;
    put(html.substr(i, j - i));
    i = j;
  }
}

// Two blanks between letters become " &nbsp;": the first follows a letter and stays, the second
// follows a blank. A blank at either edge becomes "&nbsp;", as HtmlToText would drop a plain one.
std::string TextToHtml(std::string_view text) {
  std::string out;
  for (std::size_t k = 0; k < text.size(); ++k) {
    const char c = text[k];
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case ' ': {
        // Only a blank between two other characters, after one that is no
        // blank, survives HTML's running together as it is.
        const bool kept = k > 0 && text[k - 1] != ' ' &&
                          text.find_first_not_of(' ', k) != std::string_view::npos;
        out += kept ? " " : "&nbsp;";
        break;
      }
      default: out += c;
    }
  }
  return out;
}

void MakePlainText(SourceField& field, std::size_t& media) {
  std::string text;
  // Goes to a string of its own, since HtmlToText reads a view of field.text while it appends.
  HtmlToText(field.text, text, media);
  field.text = std::move(text);
  // Offsets of later segments counted bytes of the HTML and mean nothing in the new text, so only
  // the first segment stays, covering all of it.
  if (field.segments.size() > 1) field.segments.resize(1);
  if (!field.segments.empty()) field.segments[0].offset = 0;
}

bool LooksLikeHtml(std::string_view text) {
  // Most fields hold neither character: two memchr, and done.
  if (!std::memchr(text.data(), '<', text.size()) && !std::memchr(text.data(), '&', text.size()))
    return false;
  // One pass: each '<' looks at the name after it and the '>' found once.
  NextOf nextGreater(text, '>');
  std::string decoded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '<' && i + 1 < text.size()) {
      const std::size_t nameAt = i + (text[i + 1] == '/' ? 2 : 1);
      // The same opening as in HtmlToText, except that "<!" and "<?" do not count and the name
      // must be followed by '>', a blank or '/'. So "<b>" is a tag, but "<name@host>" is not.
      if (nameAt < text.size() && std::isalpha(static_cast<unsigned char>(text[nameAt])) &&
          nextGreater.From(i) != std::string_view::npos) {
        std::size_t end = nameAt;
        while (end < text.size() && std::isalnum(static_cast<unsigned char>(text[end]))) ++end;
        if (end < text.size() && (text[end] == '>' || text[end] == ' ' || text[end] == '/'))
          return true;
      }
    } else if (text[i] == '&') {
      std::size_t end;
      decoded.clear();
      if (DecodeEntity(text, i, decoded, end)) return true;
    }
  }
  return false;
}

void WarnHtmlLeftAsText(std::string_view file, std::size_t fields, Diagnostics& diagnostics) {
  // A count of zero gives no warning, so callers need not check it first.
  if (fields == 0) return;
  diagnostics.Warning(file, WithThousands(static_cast<long>(fields)) +
                                (fields == 1 ? " field holds" : " fields hold") +
                                " HTML tags or entities (<b>, &amp; ...), taken as they stand "
                                "(--html makes them plain text)");
}

void WarnMediaDropped(std::string_view file, std::size_t media, Diagnostics& diagnostics) {
  if (media == 0) return;
  diagnostics.Warning(file, WithThousands(static_cast<long>(media)) +
                                (media == 1 ? " media reference" : " media references") +
                                " ([sound:...], <img ...>) left out; a quiz holds text only");
}

}  // namespace quiztool
