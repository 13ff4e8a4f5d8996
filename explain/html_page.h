// The HTML page's fixed parts: its style and the viewer script that draws
// the table as a heat map on a canvas from the data the page embeds, made
// at build time from explain/page/ (page.html, page.css, page.js). The
// page needs no network and nothing outside itself, and its words are the
// text's, from the data.
//
// The data, between PAGE_START and PAGE_END, in this order:
//   <script type="application/json" id="explanation"> the JSON of --json
//   <script type="application/json" id="words"> the words the text has:
//       {"moves": [{"name", "words"} by the move's code (moveWords, with
//       {a} {b} {i} {j} {cost} to fill in)], "runs": [each run's runText]}
//   <script type="text/plain" id="cell-values">  base64 of the table's values,
//       32-bit little-endian, row by row
//   <script type="text/plain" id="cell-moves">  base64 of its moves, one byte
//       a cell (0 zero, 1 border, 2 diagonal, 3 left, 4 above)
// The viewer leaves window.alignExplain: {rows, columns, scale, path (the
// path's [row, column] cells), canvas, pathColour, zoomTo(scale)}, which
// the tests read.
#pragma once

namespace align::explain {

extern const char* const PAGE_START;  // up to the data
extern const char* const PAGE_END;    // the viewer script, to the end

}  // namespace align::explain
