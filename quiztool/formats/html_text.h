// Fields written in HTML (flash-card exports and deck packages) made
// plain text: tags removed, a line break and the edges of blocks one
// blank, entities decoded, blanks run together and trimmed; media
// references dropped.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "quiztool/diagnostics.h"
#include "quiztool/formats/word_list.h"

namespace quiztool {

// Appends the plain text of `html` to `out`; counts each media reference
// dropped ([sound:...], <img ...>, <audio ...>, <video ...>) in `media`.
void HtmlToText(std::string_view html, std::string& out, std::size_t& media);

// The decoded form of the entity or character reference at html[p] (which
// is '&'): true, with its UTF-8 in `out` and `end` past its ';', when it
// is one; a reference to no Unicode character is none.
bool DecodeEntity(std::string_view html, std::size_t p, std::string& out, std::size_t& end);

// Plain text as HTML that HtmlToText gives back as it was: the three
// characters HTML gives a meaning escaped, and each blank that HTML would
// run together or drop (at an edge, or after another) a non-breaking one.
std::string TextToHtml(std::string_view text);

// The field's text made plain; its place becomes that of its first
// character (a column reported later names where the field begins).
void MakePlainText(SourceField& field, std::size_t& media);

// Whether plain text holds what reads as HTML: a tag (<b>, </div>, <br/>)
// or an entity or character reference HtmlToText would decode.
bool LooksLikeHtml(std::string_view text);

// The one warning for the fields of a list read as plain text that look
// like HTML.
void WarnHtmlLeftAsText(std::string_view file, std::size_t fields, Diagnostics& diagnostics);

// One warning for the media references a list held, when there were any.
void WarnMediaDropped(std::string_view file, std::size_t media, Diagnostics& diagnostics);

}  // namespace quiztool
