// The report page: HTML, its style, and the charts in SVG.
#include "quiztool/report_page.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/text_convert.h"
#include "quiztool/quiz_model.h"
#include "quiztool/terminal_text.h"

namespace quiztool {
namespace {

// The frame every chart shares (report_page.h).
constexpr double kWidth = 640, kHeight = 240;
// The column charts' plot is 568 wide and 160 high. SVG's y grows downwards, so the top has the
// smaller number and a taller column has a smaller y.
constexpr double kPlotLeft = 56, kPlotRight = 624, kPlotTop = 40, kPlotBottom = 200;
// Row charts grow in height with their rows. A 14-high bar in a 22-high row leaves 4 above and
// below it; the 40 units right of kRowRight hold the values written at the row's end.
constexpr double kRowTop = 40, kRowHeight = 22, kRowBar = 14, kRowLeft = 208, kRowRight = 600;
// A column takes 70% of its band, but never more than 48. The cap starts to bite at 8 columns: 568
// / 8 = 71, and 70% of that is 49.7.
constexpr double kBarShare = 0.7, kWidestBar = 48;

// Colours told apart with the common colour-vision deficiencies (the
// Okabe-Ito set), and in greyscale where two share a chart: the dark blue
// of a right answer against the light orange of a wrong one, the light sky
// blue of the retention had against the black mark of the desired one,
// the dark grey of cards never tried against the reddish purple of the
// others.
constexpr const char* kRight = "#0072b2";
// Stacked directly on kRight in the tries chart, so the two must stay apart in greyscale as well.
constexpr const char* kWrong = "#e69f00";
constexpr const char* kWeekly = "#009e73";
constexpr const char* kDue = "#d55e00";
constexpr const char* kKnown = "#cc79a7";
constexpr const char* kNotTried = "#555555";
constexpr const char* kHad = "#56b4e9";
// RowChart draws the mark in this colour itself, whatever its legend says; a legend that names the
// mark must use the same constant.
constexpr const char* kDesired = "#000000";
constexpr const char* kMissed = "#e69f00";

// A coordinate: at most two decimals, no trailing zeros.
std::string N(double value) {
  // Rounded before printing, so snprintf only has to write out the two decimals.
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", std::round(value * 100) / 100);
  // "%.2f" always writes a decimal point, so stripping zeros stops there at the latest and never
  // eats into the whole part: 200 becomes "200.00", then "200.", then "200".
  std::string out = text;
  while (out.back() == '0') out.pop_back();
  if (out.back() == '.') out.pop_back();
  // A tiny negative value such as -0.001 rounds to minus zero, which would otherwise be printed
  // with its sign.
  if (out == "-0") out = "0";
  return out;
}

// Shorthand for the many whole numbers joined into the markup; unlike N it takes no fractions.
std::string L(long value) { return std::to_string(value); }

// "1 try", "2 tries".
std::string Counted(long value, const char* one, const char* many) {
  // Only exactly 1 takes the singular, so zero reads "0 tries".
  return L(value) + " " + (value == 1 ? one : many);
}

// Without tries there is no share: an en dash is shown, which keeps "none" apart from "0%" and
// avoids a division by zero.
std::string PercentText(long right, long tries) {
  return tries ? L(Percent(right, tries)) + "%" : "\u2013";
}

// The end of a scale reaching `largest` in at most 5 whole steps, and the step.
std::pair<long, long> Scale(long largest) {
  // Keeps the scale's end at 1 or more even for a chart of zeros, because both charts divide by
  // it.
  if (largest < 1) largest = 1;
  // Tries the steps 1, 2, 5, 10, 20, 50 and so on in rising order, so the first that fits is the
  // finest one. For 23, steps of 1 and 2 would need 23 and 12 lines; 5 needs 5, which gives {25,
  // 5}.
  for (long magnitude = 1;; magnitude *= 10)
    for (long unit : {1L, 2L, 5L}) {
      const long step = unit * magnitude;
      // Division rounded up, so that steps * step is never below `largest` and no bar leaves the
      // plot.
      const long steps = (largest + step - 1) / step;
      if (steps <= 5) return {steps * step, step};
    }
}

// A text cut to `characters`, with an ellipsis, for a label in a chart.
std::string Label(std::string_view utf8, std::size_t characters) {
  // Counted in characters, not bytes, so accented text is not cut too early or inside a sequence.
  if (textconv::CountCharacters(utf8) <= characters) return HtmlEscaped(utf8);
  // Cut first and escaped afterwards, so an entity such as &amp; is never split. The ellipsis
  // takes the place of one character; `characters` must therefore be at least 1, or the
  // subtraction wraps round.
  return HtmlEscaped(FirstCharacters(utf8, characters - 1)) + "\u2026";
}

// Drops the year and its hyphen: "2024-03-09" becomes "03-09". The text must have at least 5
// characters, or substr throws.
std::string ShortDate(std::string_view date) { return std::string(date.substr(5)); }

// One column of a ColumnChart. Its texts go into the SVG as they are, so whoever fills them must
// escape anything that could hold markup.
struct Column {
  std::string label;     // under the axis ("" for none)
  // Part p is drawn in the colour of series p, so a column must not have more parts than the chart
  // has series.
  std::vector<long> parts;  // stacked from zero up
  std::string tip;       // the column's numbers, as its own title
};

// A legend entry and, in a column chart, the colour of the part with the same index. It holds bare
// pointers, here to string constants, and the name is written unescaped.
struct Series {
  const char* name;
  const char* colour;
};

// Opens an SVG chart with its text alternative and its legend.
std::string ChartHead(const std::string& id, double height, const std::string& title,
                      const std::string& desc, const std::vector<Series>& legend) {
  // The title and description get ids made from `id`, which aria-labelledby points to; two charts
  // on a page with the same id would read out each other's texts. Title and description are
  // inserted unescaped.
  std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" id=\"" + id + "\" class=\"chart\" width=\"" +
                    N(kWidth) + "\" height=\"" + N(height) + "\" viewBox=\"0 0 " + N(kWidth) + " " +
                    N(height) + "\" role=\"img\" aria-labelledby=\"" + id + "-title " + id +
                    "-desc\">\n<title id=\"" + id + "-title\">" + title + "</title>\n<desc id=\"" + id +
                    "-desc\">" + desc + "</desc>\n";
  // The white ground is painted first, since SVG draws in document order and a later rectangle
  // would cover the chart.
  out += "<rect x=\"0\" y=\"0\" width=\"" + N(kWidth) + "\" height=\"" + N(height) +
         "\" fill=\"#ffffff\"/>\n<g class=\"legend\">";
  double x = kPlotLeft;
  for (const Series& s : legend) {
    out += "<rect x=\"" + N(x) + "\" y=\"8\" width=\"14\" height=\"14\" fill=\"" + s.colour +
           "\" stroke=\"#000000\" stroke-width=\"0.5\"/><text x=\"" + N(x + 20) +
           "\" y=\"19\">" + s.name + "</text>";
    // The text's width cannot be measured here, so 8 units a character are reserved, plus the
    // swatch and a gap. After "right" the next swatch stands 20 + 40 + 24 = 84 further on, at x
    // 140.
    x += 20 + 8.0 * static_cast<double>(textconv::CountCharacters(s.name)) + 24;
  }
  // Closes the legend's group but leaves the svg element open; the caller adds the chart's body
  // and the closing tag.
  return out + "</g>\n";
}

// A chart of columns: one band per column, the scale on the left.
std::string ColumnChart(const std::string& id, const std::string& title, const std::string& desc,
                        const std::vector<Series>& series, const std::vector<Column>& columns,
                        const std::string& xTitle, const std::string& yTitle, bool percent,
                        const std::string& empty) {
  // The scale has to hold the stacked height of a column, so the sums are compared and not the
  // single parts.
  long largest = 0;
  for (const Column& c : columns) {
    long sum = 0;
    for (long p : c.parts) sum += p;
    largest = std::max(largest, sum);
  }
  // Percentages always get the full scale of 0 to 100, so that charts can be compared; counts get
  // a scale fitted to the tallest column.
  const auto [top, step] = percent ? std::pair<long, long>{100, 25} : Scale(largest);
  const double plot = kPlotBottom - kPlotTop;
  std::string out = ChartHead(id, kHeight, title, desc, series);
  // The scale: lines across the plot, numbers on the left.
  out += "<g class=\"axis\">";
  // `top` is a multiple of `step` in both cases, so the last line falls exactly on the plot's
  // upper edge.
  for (long v = 0; v <= top; v += step) {
    // With a scale to 25, the line for 5 lies at 200 - 160 * 5 / 25 = 168.
    const double y = kPlotBottom - plot * static_cast<double>(v) / static_cast<double>(top);
    out += "<line x1=\"" + N(kPlotLeft) + "\" y1=\"" + N(y) + "\" x2=\"" + N(kPlotRight) +
           "\" y2=\"" + N(y) + "\" stroke=\"#dddddd\"/><text x=\"" + N(kPlotLeft - 6) + "\" y=\"" +
           N(y + 4) + "\" text-anchor=\"end\">" + L(v) + (percent ? "%" : "") + "</text>";
  }
  // The rotation turns about the text's own anchor point, so the title stays centred beside the
  // plot while it reads upwards.
  out += "<text x=\"14\" y=\"" + N((kPlotTop + kPlotBottom) / 2) +
         "\" text-anchor=\"middle\" transform=\"rotate(-90 14 " + N((kPlotTop + kPlotBottom) / 2) +
         ")\">" + yTitle + "</text>";
  out += "<text x=\"" + N((kPlotLeft + kPlotRight) / 2) + "\" y=\"" + N(kHeight - 6) +
         "\" text-anchor=\"middle\">" + xTitle + "</text></g>\n<g class=\"bars\">";
  // The bands share the plot's width evenly: 30 columns get about 18.9 each. No columns means no
  // division, and the loop below then draws nothing.
  const double band = columns.empty() ? 0 : (kPlotRight - kPlotLeft) / static_cast<double>(columns.size());
  const double width = std::min(band * kBarShare, kWidestBar);
  // Gathered while the bars are drawn but written later, inside the axis group that follows the
  // bars' group.
  std::string labels;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const Column& c = columns[i];
    const double centre = kPlotLeft + band * (static_cast<double>(i) + 0.5);
    // The sum of the parts already drawn in this column, in the chart's units and not in pixels.
    double base = 0;
    for (std::size_t p = 0; p < c.parts.size(); ++p) {
      // An empty part gets no rectangle. Skipping it leaves `base` as it was, and `p` still counts
      // on, so the later parts keep their own colours.
      if (c.parts[p] <= 0) continue;
      // The part reaches from y0 up to y1. With 3 right and 2 wrong on a scale to 5, the first
      // spans 200 to 104 and the second 104 to 40.
      const double y0 = kPlotBottom - plot * base / static_cast<double>(top);
      base += static_cast<double>(c.parts[p]);
      const double y1 = kPlotBottom - plot * base / static_cast<double>(top);
      // SVG places a rectangle by its upper left corner, hence y1 as its position and y0 - y1 as
      // its height. Each part carries the whole column's tip as its title.
      out += "<rect x=\"" + N(centre - width / 2) + "\" y=\"" + N(y1) + "\" width=\"" + N(width) +
             "\" height=\"" + N(y0 - y1) + "\" fill=\"" + series[p].colour + "\"><title>" + c.tip +
             "</title></rect>";
    }
    if (!c.label.empty())
      labels += "<text x=\"" + N(centre) + "\" y=\"" + N(kPlotBottom + 16) +
                "\" text-anchor=\"middle\">" + c.label + "</text>";
  }
  // The two axis lines come after the bars, so the base line stays visible over their lower edges.
  out += "</g>\n<g class=\"axis\"><line x1=\"" + N(kPlotLeft) + "\" y1=\"" + N(kPlotBottom) +
         "\" x2=\"" + N(kPlotRight) + "\" y2=\"" + N(kPlotBottom) +
         "\" stroke=\"#000000\"/><line x1=\"" + N(kPlotLeft) + "\" y1=\"" + N(kPlotTop) + "\" x2=\"" +
         N(kPlotLeft) + "\" y2=\"" + N(kPlotBottom) + "\" stroke=\"#000000\"/>" + labels + "</g>\n";
  // Zero columns alone do not prove that there is no data, so the caller decides: an empty text
  // suppresses the note.
  if (largest == 0 && !empty.empty())
    out += "<text x=\"" + N((kPlotLeft + kPlotRight) / 2) + "\" y=\"" +
           N((kPlotTop + kPlotBottom) / 2) + "\" text-anchor=\"middle\" class=\"empty\">" + empty +
           "</text>\n";
  return out + "</svg>\n";
}

// One row of a RowChart. Like a Column's, its texts are written as they are and must already be
// escaped.
struct Row {
  std::string label;  // escaped
  long value = 0;     // a count, or a percentage
  // Tells "nothing to measure" from a measured zero. Neither has a bar, so `shown` has to carry
  // the difference.
  bool has = true;    // false: no bar (no reviews)
  // Placed on the same scale as the bars. The scale is fitted to the values only, so a mark fits
  // for certain in a percent chart, where the end is 100.
  long mark = -1;     // a mark across the row at this value (the desired retention)
  std::string tip;
  std::string shown;  // the value as written at the row's end
};

// A chart of rows: labels on the left, bars to the right from zero.
std::string RowChart(const std::string& id, const std::string& title, const std::string& desc,
                     const std::vector<Series>& legend, const char* colour,
                     const std::vector<Row>& rows, const std::string& xTitle, bool percent) {
  long largest = 0;
  for (const Row& r : rows) largest = std::max(largest, r.value);
  const auto [top, step] = percent ? std::pair<long, long>{100, 25} : Scale(largest);
  // The chart is as tall as its rows need: 25 rows end at 40 + 25 * 22 = 590.
  const double bottom = kRowTop + kRowHeight * static_cast<double>(rows.size());
  // The 40 below the rows hold the scale's numbers and, under them, the axis title.
  const double height = bottom + 40;
  const double span = kRowRight - kRowLeft;
  std::string out = ChartHead(id, height, title, desc, legend);
  out += "<g class=\"axis\">";
  for (long v = 0; v <= top; v += step) {
    // Zero lies at 208 and the scale's end at 600; 50% therefore stands at 208 + 392 * 50 / 100 =
    // 404.
    const double x = kRowLeft + span * static_cast<double>(v) / static_cast<double>(top);
    out += "<line x1=\"" + N(x) + "\" y1=\"" + N(kRowTop) + "\" x2=\"" + N(x) + "\" y2=\"" +
           N(bottom) + "\" stroke=\"#dddddd\"/><text x=\"" + N(x) + "\" y=\"" + N(bottom + 16) +
           "\" text-anchor=\"middle\">" + L(v) + (percent ? "%" : "") + "</text>";
  }
  out += "<text x=\"" + N((kRowLeft + kRowRight) / 2) + "\" y=\"" + N(height - 6) +
         "\" text-anchor=\"middle\">" + xTitle + "</text></g>\n";
  // Labels are clipped to their column: a long one never runs into the bars.
  out += "<clipPath id=\"" + id + "-labels\"><rect x=\"0\" y=\"0\" width=\"" + N(kRowLeft - 8) +
         "\" height=\"" + N(height) + "\"/></clipPath>\n<g class=\"labels\" clip-path=\"url(#" + id +
         "-labels)\">";
  // The 15 is the text's baseline within its row of 22, which sets the label level with the bar.
  // The values at the right use the same offset.
  for (std::size_t i = 0; i < rows.size(); ++i)
    out += "<text x=\"4\" y=\"" + N(kRowTop + kRowHeight * static_cast<double>(i) + 15) + "\">" +
           rows[i].label + "</text>";
  // Each value written out beyond the plot's end, so a bar of none (no
  // reviews, or none right) still says which.
  out += "</g>\n<g class=\"values\">";
  for (std::size_t i = 0; i < rows.size(); ++i)
    out += "<text x=\"" + N(kWidth - 4) + "\" y=\"" + N(kRowTop + kRowHeight * static_cast<double>(i) + 15) +
           "\" text-anchor=\"end\">" + rows[i].shown + "</text>";
  out += "</g>\n<g class=\"bars\">";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& r = rows[i];
    // Centres the bar in its row: (22 - 14) / 2 leaves 4 above it.
    const double y = kRowTop + kRowHeight * static_cast<double>(i) + (kRowHeight - kRowBar) / 2;
    if (r.has && r.value > 0)
      out += "<rect x=\"" + N(kRowLeft) + "\" y=\"" + N(y) + "\" width=\"" +
             N(span * static_cast<double>(r.value) / static_cast<double>(top)) + "\" height=\"" +
             N(kRowBar) + "\" fill=\"" + colour + "\"><title>" + r.tip + "</title></rect>";
    // Drawn after the bar of its row, so the mark stays visible where the bar runs past it. A row
    // without a bar still gets its mark.
    if (r.mark >= 0) {
      const double x = kRowLeft + span * static_cast<double>(r.mark) / static_cast<double>(top);
      // The mark is 3 wide and centred on its value, and stands out 3 above and below the bar.
      out += "<rect x=\"" + N(x - 1.5) + "\" y=\"" + N(y - 3) + "\" width=\"3\" height=\"" +
             N(kRowBar + 6) + "\" fill=\"" + kDesired + "\"/>";
    }
  }
  out += "</g>\n<g class=\"axis\"><line x1=\"" + N(kRowLeft) + "\" y1=\"" + N(kRowTop) +
         "\" x2=\"" + N(kRowLeft) + "\" y2=\"" + N(bottom) + "\" stroke=\"#000000\"/></g>\n";
  return out + "</svg>\n";
}

// Which labels of `count` columns are written: about eight, the last (or
// the first) always.
bool Labelled(std::size_t i, std::size_t count, bool fromEnd) {
  // The count divided by 8, rounded up, which gives at most eight labels. For 30 columns every
  // fourth is labelled: counted from the end these are 29, 25 and so on down to 1.
  const std::size_t every = (count + 7) / 8;
  // Up to 8 columns all are labelled. The first test also keeps a count of zero from reaching the
  // remainder by zero. `i` must be below `count`, as the subtraction is unsigned.
  return every <= 1 || (fromEnd ? (count - 1 - i) % every == 0 : i % every == 0);
}

// A table of numbers; `kinds` says for each column whether it holds a
// text ('t', left and wrapped) or a number ('n', right). A long table of
// few columns is set as two side by side, the second continuing the first,
// so that the numbers take half the length of the page.
std::string Table(const std::string& caption, const std::vector<std::string>& heads,
                  std::string_view kinds, const std::vector<std::vector<std::string>>& rows,
                  const std::vector<std::string>& total, const std::string& none) {
  // Opens a cell and leaves it to the caller to close it. `tag` may bring an attribute along, as
  // the headings do with their scope. `kinds` needs a letter for every column.
  const auto cell = [kinds](const char* tag, std::size_t i) {
    return std::string("<") + tag + (kinds[i] == 'n' ? " class=\"n\">" : ">");
  };
  std::string head = "<thead><tr>";
  for (std::size_t i = 0; i < heads.size(); ++i)
    head += cell("th scope=\"col\"", i) + heads[i] + "</th>";
  head += "</tr></thead>\n";
  // Writes the rows from `from` up to but not including `to`, so that one function serves the
  // whole table and either half. Cells go in as they are: the caller escapes them.
  const auto body = [&](std::size_t from, std::size_t to) {
    std::string out = "<tbody>\n";
    // A table without rows says so in one cell across all columns.
    if (rows.empty())
      out += "<tr><td colspan=\"" + L(static_cast<long>(heads.size())) + "\">" + none + "</td></tr>\n";
    for (std::size_t r = from; r < to; ++r) {
      out += "<tr>";
      for (std::size_t i = 0; i < rows[r].size(); ++i) out += cell("td", i) + rows[r][i] + "</td>";
      out += "</tr>\n";
    }
    return out + "</tbody>\n";
  };
  std::string foot;
  // An empty `total` means no footer. Otherwise its first cell is the heading of the row and the
  // rest follow `kinds` like the body.
  if (!total.empty()) {
    foot = "<tfoot><tr>";
    for (std::size_t i = 0; i < total.size(); ++i)
      foot += (i ? cell("td", i) : std::string("<th scope=\"row\">")) + total[i] +
              (i ? "</td>" : "</th>");
    foot += "</tr></tfoot>\n";
  }
  // Up to 12 rows gain nothing from a split, and more than 5 columns would not fit in half the
  // width. The table of tries per day, with 5, can still be split.
  if (rows.size() <= 12 || heads.size() > 5)
    return "<table>\n<caption>" + caption + "</caption>\n" + head + body(0, rows.size()) + foot +
           "</table>\n";
  // The first half takes the odd row: 13 rows become 7 and 6.
  const std::size_t half = (rows.size() + 1) / 2;
  // Both halves repeat the heading row, but the footer stands only under the second, where the
  // rows end.
  return "<div class=\"split\">\n<table>\n<caption>" + caption + "</caption>\n" + head +
         body(0, half) + "</table>\n<table class=\"continued\">\n<caption>" + caption +
         " (continued)</caption>\n" + head + body(half, rows.size()) + foot + "</table>\n</div>\n";
}

// Puts the charts before their table, since the charts' descriptions speak of "the table below".
// All the arguments are finished HTML.
std::string Section(const std::string& id, const std::string& heading, const std::string& figures,
                    const std::string& table) {
  return "<section id=\"" + id + "\">\n<h2>" + heading + "</h2>\n" + figures + table +
         "</section>\n";
}

// The style keeps a figure element from being broken across printed pages, so each chart is
// wrapped in one of its own.
std::string Figure(const std::string& svg) { return "<figure>\n" + svg + "</figure>\n"; }

// The rules rely on class names written elsewhere in this code: "chart" from ChartHead, "n" and
// "split" from Table, "path" from the quizzes' table. Renaming one means changing both places. The
// head group setting lets a printed table repeat its headings on each page.
constexpr const char* kStyle = R"(<style>
:root { color-scheme: light; }
body { margin: 0 auto; max-width: 680px; padding: 16px; background: #ffffff; color: #1a1a1a;
  font: 14px/1.4 system-ui, "DejaVu Sans", "Liberation Sans", Arial, sans-serif; }
h1 { font-size: 22px; margin: 0 0 4px; }
h2 { font-size: 17px; margin: 28px 0 8px; break-after: avoid; page-break-after: avoid; }
p { margin: 4px 0; }
figure { margin: 0 0 8px; break-inside: avoid; page-break-inside: avoid; }
svg.chart { display: block; max-width: 100%; height: auto; font-size: 11px;
  font-family: system-ui, "DejaVu Sans", "Liberation Sans", Arial, sans-serif; }
svg.chart text { fill: #1a1a1a; }
table { border-collapse: collapse; width: 100%; margin: 4px 0 8px; font-size: 12px; }
caption { text-align: left; font-weight: bold; padding: 2px 0; }
th, td { border-bottom: 1px solid #cccccc; padding: 2px 6px; text-align: left; vertical-align: top;
  overflow-wrap: anywhere; }
.n { text-align: right; white-space: nowrap; }
.path { display: block; font-size: 10px; color: #555555; }
tr { break-inside: avoid; page-break-inside: avoid; }
thead { display: table-header-group; }
.split { display: flex; gap: 16px; align-items: flex-start; }
.split > table { flex: 1 1 0; min-width: 0; }
@page { size: A4; margin: 15mm; }
@media print {
  body { max-width: none; padding: 0; font-size: 12px; }
  h2 { margin-top: 16px; }
}
</style>
)";

}  // namespace

// Makes a text fit for element content and for attributes in either kind of quotes. It must be
// applied exactly once: a second pass would turn &lt; into &amp;lt;.
std::string HtmlEscaped(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t c = 0;
    std::size_t length = 1;
    // Bytes that do not decode become a replacement character. The step is at least one byte, so
    // the loop moves on whatever length comes back.
    if (!textconv::DecodeUtf8(utf8, i, c, length)) {
      out += "\uFFFD";
      i += length ? length : 1;
      continue;
    }
    // Control characters and the two noncharacters have no place in the page's text. Of the
    // controls only the TAB is kept; a CR or LF is replaced too.
    const bool control = c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0xFFFE || c == 0xFFFF;
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '"') out += "&quot;";
    else if (c == '\'') out += "&#39;";
    else if (control && c != '\t') out += "\uFFFD";
    else out.append(utf8.substr(i, length));
    // The whole sequence is passed over, so its later bytes are not looked at on their own.
    i += length;
  }
  return out;
}

// Maps a card to the index that StabilityBandName and StabilityCounts use; the bounds, the names
// and kStabilityBands have to change together.
std::size_t StabilityBand(const fsrs::Card& card) {
  // Tested first, because a card without reviews belongs in its own band whatever its stability
  // field holds.
  if (card.reviews == 0) return 0;
  // Upper bounds in days, each exclusive: a stability of 6.9 falls in band 2, exactly 7 in band 3,
  // and 365 or more in band 6.
  constexpr double kBelow[] = {1, 7, 30, 90, 365};
  for (std::size_t b = 0; b < 5; ++b)
    if (card.stability < kBelow[b]) return b + 1;
  return 6;
}

const char* StabilityBandName(std::size_t band) {
  // In the order of StabilityBand's results. The names hold no characters that need escaping, so
  // they go into the chart and the table directly.
  static const char* const kNames[kStabilityBands] = {
      "not tried", "under a day", "1\u20137 days", "1\u20134 weeks", "1\u20133 months",
      "3\u201312 months", "\u2265 1 year"};
  // An index past the last band gives an empty text instead of reading beyond the array.
  return band < kStabilityBands ? kNames[band] : "";
}

std::vector<long> StabilityCounts(const std::vector<QuizCards>& quizzes) {
  // Starts with a zero for every band, so bands without cards keep their place in the chart.
  std::vector<long> counts(kStabilityBands);
  for (const QuizCards& quiz : quizzes)
    for (const fsrs::Card& card : quiz.cards) ++counts[StabilityBand(card)];
  return counts;
}

// Sums days into weeks that start on Monday, except the first, which starts on `firstDate`. Weeks
// without tries stay in the result as zeros, so the chart shows the gap.
std::vector<Totals> WeekTotals(const std::vector<Totals>& byDay, const std::string& firstDate,
                               const std::string& today) {
  std::vector<Totals> weeks;
  const long first = DayNumber(firstDate), last = DayNumber(today);
  // 1970-01-01 was a Thursday: day 0 is 3 days into its week.
  auto weekday = [](long day) { return ((day + 3) % 7 + 7) % 7; };
  // Steps to the next Monday: from a Wednesday (2) by 5 days, from a Monday (0) by 7. A window
  // from Wednesday 2024-01-03 thus has weeks starting on 2024-01-03, 2024-01-08, 2024-01-15 and so
  // on.
  for (long start = first; start <= last; start += 7 - weekday(start))
    weeks.push_back(Totals{DateOfDay(start), 0, 0});
  for (const Totals& d : byDay) {
    const long day = DayNumber(d.label);
    // Also what makes the step back below valid: a day that passes is not before the first week's
    // start, so the search cannot end at the first week. If the window is empty, no day passes.
    if (day < first || day > last) continue;
    // The week of `day`: the last whose first day is not after it.
    auto at = std::upper_bound(weeks.begin(), weeks.end(), d.label,
                               [](const std::string& label, const Totals& w) { return label < w.label; });
    // The search gives the first week that starts after the day; the one before it holds the day.
    // Comparing the labels as text works because ISO dates sort like the days they name.
    --at;
    at->tries += d.tries;
    at->right += d.right;
  }
  return weeks;
}

std::string ReportPage(const ReportData& data) {
  // Today counts as one of the days, hence one less: a window of 1 day starts today.
  const std::string first = DaysBefore(data.today, data.days - 1);
  const std::string window = data.days == 1 ? std::string("today")
                                            : "the last " + L(data.days) + " days";
  // Totals of the whole window, used again in the charts' descriptions and the table's footer, so
  // all of them agree with the header.
  long tries = 0, right = 0;
  for (const Totals& d : data.byDay) {
    tries += d.tries;
    right += d.right;
  }
  // Added up over the quizzes, not taken from the forecast, which RunReport starts with tomorrow.
  long questions = 0, dueToday = 0, overdue = 0, notTried = 0;
  for (const ReportQuiz& q : data.quizzes) {
    questions += q.due.questions;
    dueToday += q.due.dueToday;
    overdue += q.due.overdue;
    notTried += q.due.notTried;
  }

  // The style is part of the page itself, so the file can be moved or sent on its own.
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\"/>\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"/>\n"
      "<title>Progress report, " + data.today + "</title>\n" + kStyle + "</head>\n<body>\n";
  out += "<header>\n<h1>Progress report</h1>\n<p>" + first + " to " + data.today + " (" + window +
         "): " + L(tries) + (tries == 1 ? " try, " : " tries, ") + L(right) + " right (" +
         PercentText(right, tries) + ").</p>\n<p>" + L(static_cast<long>(data.quizzes.size())) +
         (data.quizzes.size() == 1 ? " quiz, " : " quizzes, ") + L(questions) +
         (questions == 1 ? " question: " : " questions: ") + L(dueToday) + " due today, " +
         L(overdue) + " overdue, " + L(notTried) + " not yet tried.</p>\n</header>\n";

  // Tries per day.
  {
    // The chart gets a column for every day, empty ones too, so that distances on its axis are
    // true; the table gets only the days with tries.
    std::vector<Column> columns;
    std::vector<std::vector<std::string>> rows;
    // Walks through byDay alongside the dates instead of searching it for each day. This needs
    // byDay in rising order of date; entries before the window are skipped.
    std::size_t next = 0;
    const long firstDay = DayNumber(first);
    for (long d = 0; d < data.days; ++d) {
      const std::string date = DateOfDay(firstDay + d);
      while (next < data.byDay.size() && data.byDay[next].label < date) ++next;
      Column c;
      // Counted from the end, so that today's column is always labelled.
      c.label = Labelled(static_cast<std::size_t>(d), static_cast<std::size_t>(data.days), true)
                    ? ShortDate(date) : "";
      long t = 0, r = 0;
      // `next` stays on a matched entry; the loop above moves past it when the following date
      // comes.
      if (next < data.byDay.size() && data.byDay[next].label == date) {
        t = data.byDay[next].tries;
        r = data.byDay[next].right;
        rows.push_back({date, L(t), L(r), L(t - r), PercentText(r, t)});
      }
      // The order matches the series given below, right and then wrong, and puts the right answers
      // at the bottom.
      c.parts = {r, t - r};
      c.tip = date + ": " + Counted(t, "try", "tries") + ", " + L(r) + " right, " + L(t - r) + " wrong";
      columns.push_back(std::move(c));
    }
    const std::string svg = ColumnChart(
        "tries-per-day", "Tries per day, " + window,
        "Stacked columns, one per day from " + first + " to " + data.today +
            ": right answers at the bottom, wrong ones above them. " + Counted(tries, "try", "tries") + ", " +
            L(right) + " right. The numbers are in the table below.",
        {{"right", kRight}, {"wrong", kWrong}}, columns, "Day", "Tries", false,
        "No tries in these days");
    out += Section("days", "Tries per day", Figure(svg),
                   Table("Tries per day (days with tries)", {"Date", "Tries", "Right", "Wrong", "Right %"},
                         "tnnnn", rows, {"Total", L(tries), L(right), L(tries - right), PercentText(right, tries)},
                         "No tries in these days."));
  }

  // The share right per week.
  {
    const std::vector<Totals> weeks = WeekTotals(data.byDay, first, data.today);
    std::vector<Column> columns;
    std::vector<std::vector<std::string>> rows;
    for (std::size_t i = 0; i < weeks.size(); ++i) {
      const Totals& w = weeks[i];
      Column c;
      c.label = Labelled(i, weeks.size(), true) ? ShortDate(w.label) : "";
      // A week without tries is drawn as zero rather than dividing by zero. It looks like a week
      // with nothing right; the column's missing row in the table tells them apart.
      c.parts = {w.tries ? Percent(w.right, w.tries) : 0};
      c.tip = "Week from " + w.label + ": " + PercentText(w.right, w.tries) + " right of " + Counted(w.tries, "try", "tries");
      columns.push_back(std::move(c));
      if (w.tries) rows.push_back({w.label, L(w.tries), L(w.right), PercentText(w.right, w.tries)});
    }
    // When there were tries but none was right, every column is zero, and the note about no tries
    // would be untrue. The empty text keeps it out.
    const std::string svg = ColumnChart(
        "share-per-week", "Share right per week, " + window,
        "Columns, one per week (Monday to Sunday) from " + first + " to " + data.today +
            ", as high as the share of right answers that week; a week without tries, or "
            "without a right answer, has none. "
            "The numbers are in the table below.",
        {{"right %", kWeekly}}, columns, "Week (its first day)", "Right", true,
        tries ? "" : "No tries in these weeks");
    out += Section("weeks", "Share right per week", Figure(svg),
                   Table("Share right per week (weeks with tries)",
                         {"Week from", "Tries", "Right", "Right %"}, "tnnn", rows, {},
                         "No tries in these weeks."));
  }

  // The due forecast.
  {
    std::vector<Column> columns;
    std::vector<std::vector<std::string>> rows;
    long total = 0;
    for (std::size_t i = 0; i < data.forecast.size(); ++i) {
      const auto& [date, count] = data.forecast[i];
      Column c;
      // Counted from the front here, so that the first day of the forecast is always labelled.
      c.label = Labelled(i, data.forecast.size(), false) ? ShortDate(date) : "";
      c.parts = {count};
      c.tip = date + ": " + L(count) + " due";
      columns.push_back(std::move(c));
      // Unlike the tables above, this one lists days with zero as well. A forecast of 30 days
      // therefore shows as two halves of 15.
      rows.push_back({date, L(count)});
      total += count;
    }
    // front() and back() must not be called on an empty forecast, so the span is then left blank.
    const std::string span = data.forecast.empty()
                                 ? std::string()
                                 : data.forecast.front().first + " to " + data.forecast.back().first;
    // The cards due already have no column of their own, so the description names their number.
    const std::string svg = ColumnChart(
        "due-per-day", "Cards falling due per day, the next " + L(static_cast<long>(data.forecast.size())) + " days",
        "Columns, one per day from " + span + ", as high as the number of cards that fall due "
        "that day by the spaced-repetition schedule; " + L(dueToday + overdue) +
            " are due already. The numbers are in the table below.",
        {{"falling due", kDue}}, columns, "Day", "Cards", false, "Nothing falls due in these days");
    out += Section("due", "Cards falling due", Figure(svg),
                   Table("Cards falling due per day", {"Date", "Due"}, "tn", rows, {"Total", L(total)},
                         "No days."));
  }

  // How well the cards are known.
  {
    std::vector<Column> columns;
    std::vector<std::vector<std::string>> rows;
    long cards = 0;
    for (std::size_t b = 0; b < kStabilityBands; ++b) {
      // A shorter or empty stability list counts as zeros, and the chart keeps all its bands.
      const long count = b < data.stability.size() ? data.stability[b] : 0;
      Column c;
      c.label = StabilityBandName(b);
      // Stacked on a part per kind, so a card never tried takes its own colour.
      c.parts = b == 0 ? std::vector<long>{count, 0} : std::vector<long>{0, count};
      c.tip = std::string(StabilityBandName(b)) + ": " + Counted(count, "card", "cards");
      columns.push_back(std::move(c));
      rows.push_back({StabilityBandName(b), L(count)});
      // Every card falls in exactly one band, so this sum is the number of cards.
      cards += count;
    }
    const std::string svg = ColumnChart(
        "memory", "Cards by memory stability",
        "Columns, one per band of memory stability (the days until the chance of recalling a "
        "card falls to 90%), from cards never tried to cards known for a year or more. " +
            Counted(cards, "card", "cards") + ". The numbers are in the table below.",
        {{"not tried", kNotTried}, {"tried", kKnown}}, columns, "Memory stability", "Cards", false,
        "No cards");
    out += Section("memory", "How well the cards are known", Figure(svg),
                   Table("Cards by memory stability", {"Stability", "Cards"}, "tn", rows,
                         {"Total", L(cards)},
                         "No cards."));
  }

  // The quizzes: the retention had against the desired one, in charts of
  // at most 25 rows, so that each fits on a printed page.
  {
    // Rounded, not truncated: 0.29 * 100 comes out a shade under 29 in floating point and would be
    // cut to 28.
    const long desired = std::lround(data.retention * 100);
    std::string figures;
    constexpr std::size_t kRowsPerChart = 25;
    // With 60 quizzes this makes three charts, of the quizzes 1 to 25, 26 to 50 and 51 to 60.
    for (std::size_t from = 0; from < data.quizzes.size(); from += kRowsPerChart) {
      const std::size_t to = std::min(data.quizzes.size(), from + kRowsPerChart);
      std::vector<Row> chartRows;
      for (std::size_t i = from; i < to; ++i) {
        const ReportQuiz& q = data.quizzes[i];
        Row r;
        // Only the label is shortened; the tip and the table carry the full file name.
        r.label = Label(FileNameOf(q.path), 26);
        r.has = q.reviews > 0;
        // Stays 0 without reviews, which avoids dividing by zero; `has` and the dash in `shown`
        // keep it apart from a true 0%.
        r.value = q.reviews ? Percent(q.right, q.reviews) : 0;
        r.mark = desired;
        r.shown = PercentText(q.right, q.reviews);
        r.tip = HtmlEscaped(FileNameOf(q.path)) + ": " + PercentText(q.right, q.reviews) + " of " +
                Counted(q.reviews, "review", "reviews") + ", desired " + L(desired) + "%";
        chartRows.push_back(std::move(r));
      }
      // The range is named only when there are several charts. `from` counts from 0 and the title
      // from 1, while `to` is already the last quiz's number.
      const std::string part = data.quizzes.size() > kRowsPerChart
                                   ? " (" + L(static_cast<long>(from + 1)) + "\u2013" +
                                         L(static_cast<long>(to)) + ")"
                                   : "";
      // The number in the id keeps the charts apart: each one's clip path and texts are looked up
      // by id across the whole page.
      figures += Figure(RowChart(
          "retention-" + L(static_cast<long>(from / kRowsPerChart + 1)),
          "Retention had over the last 30 days against the desired " + L(desired) + "%, per quiz" + part,
          "One row per quiz: a bar as long as the share right of the reviews made a day or more "
          "after a card's last try, over the last 30 days, and a black mark at the desired "
          "retention. A quiz without such reviews has no bar. The numbers are in the table below.",
          {{"retention had", kHad}, {"desired", kDesired}}, kHad, chartRows, "Retention", true));
    }
    // The loop above made no chart in this case, so a sentence takes its place and the table below
    // says the same in its own row.
    if (data.quizzes.empty())
      figures = "<p>No quizzes: the answer history names none that is still there.</p>\n";
    std::vector<std::vector<std::string>> rows;
    // Name and path share one cell; the style sets the path on a line of its own. Both come from
    // outside the program and are escaped.
    for (const ReportQuiz& q : data.quizzes)
      rows.push_back({HtmlEscaped(FileNameOf(q.path)) + "<span class=\"path\">" +
                          HtmlEscaped(q.path) + "</span>",
                      L(q.due.questions), L(q.due.dueToday), L(q.due.overdue), L(q.due.notTried),
                      L(q.tries), L(q.triesRight), L(q.reviews), PercentText(q.right, q.reviews)});
    // With nine columns this table is never split, however many quizzes there are.
    out += Section("quizzes", "Quizzes", figures,
                   Table("Quizzes: cards (due today, overdue, never tried), tries and right in " +
                             window + ", reviews and the retention had over the last 30 days "
                             "(desired " + L(desired) + "%)",
                         {"Quiz", "Cards", "Due", "Overdue", "New", "Tries", "Right", "Reviews",
                          "Retention"},
                         "tnnnnnnnn", rows, {}, "No quizzes."));
  }

  // The questions missed most.
  {
    std::vector<Row> chartRows;
    std::vector<std::vector<std::string>> rows;
    // Rows keep the order in which data.missed gives them; nothing is sorted here.
    for (const MissCount& m : data.missed) {
      Row r;
      // The label is cut to fit beside the bars, while the tip and the table give the question in
      // full.
      r.label = Label(m.questionText, 30);
      r.value = m.misses;
      r.shown = L(m.misses);
      r.tip = HtmlEscaped(m.questionText) + ": missed " + L(m.misses) + (m.misses == 1 ? " time" : " times");
      chartRows.push_back(std::move(r));
      rows.push_back({HtmlEscaped(m.questionText), L(m.misses), HtmlEscaped(m.storedAnswer),
                      HtmlEscaped(FileNameOf(m.quizKey)), L(m.question)});
    }
    // A chart without rows would be an empty frame, so a sentence stands in for it.
    std::string figures =
        data.missed.empty()
            ? "<p>Nothing missed in " + window + ".</p>\n"
            : Figure(RowChart("missed", "The questions missed most, " + window,
                              "One row per question, most missed first: a bar as long as the "
                              "times it was answered wrong. The numbers are in the table below.",
                              {{"misses", kMissed}}, kMissed, chartRows, "Misses", false));
    out += Section("missed", "Missed most", figures,
                   Table("The questions missed most", {"Question", "Misses", "Answer", "Quiz", "No."},
                         "tnttn", rows, {}, "Nothing missed."));
  }

  // An empty parameter text stands for the built-in defaults, which are then named instead. The
  // text is escaped here, as ReportData carries it plain.
  out += "<footer><p>Made by veltrix-quiz report on " + data.today +
         " from the answer history; scheduled with " +
         HtmlEscaped(data.parameters.empty() ? std::string("FSRS-6 defaults") : data.parameters) +
         ".</p></footer>\n</body>\n</html>\n";
  return out;
}

}  // namespace quiztool
