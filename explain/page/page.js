"use strict";
// Draws an explanation (align-explain --json's object) into a page's parts
// ({subtitle, statement, picture}: elements it empties and fills): the
// statement as read beside the failure, or the answer and the table as a
// heat map with the path over it. `words` are the words of the moves (by
// their codes) and of the runs, as the text gives them: the page writes
// none of its own. `values` (an Int32Array) and `moves` (a Uint8Array) are
// the table's cells row by row, or null after a failure. Gives the view:
// {rows, columns, scale, origin, path (the path's [row, column] cells),
// canvas (null after a failure), pathColour, zoomTo(scale)}.
function alignExplainPage(parts, data, words, values, moves) {
  const PATH_COLOUR = [255, 0, 160];
  const RAMP = [[68, 1, 84], [59, 82, 139], [33, 145, 140], [94, 201, 98], [253, 231, 37]];
  const SCALES = [1, 2, 3, 4, 6, 8, 12, 16, 24, 32, 48, 64];
  // From this many pixels a cell the rows and columns are headed by their
  // strings' symbols, in a band of one cell at the top and the left; below
  // it the cell under the pointer names them.
  const HEADED_FROM = 12;

  function element(tag, className, text) {
    const node = document.createElement(tag);
    if (className) node.className = className;
    if (text !== undefined) node.textContent = text;
    return node;
  }
  function symbolOf(text, position) { return text.charAt(position - 1); }
  function codeOf(text, position) { return text.charCodeAt(position - 1) - 48; }
  // A move's words with the symbols, row, column and cost of its cell.
  function filled(text, i, j, cost) {
    const fields = { a: symbolOf(data.first, i), b: symbolOf(data.second, j), i: i, j: j, cost: cost };
    return text.replace(/\{(\w+)\}/g, function (all, name) { return String(fields[name]); });
  }
  // The statement as read, beside the picture.
  const statement = parts.statement;
  const picture = parts.picture;
  statement.replaceChildren();
  picture.replaceChildren();
  parts.subtitle.textContent = data.input + ", " + data.bytes + " bytes read";
  statement.appendChild(element("h2", "", "The statement as read"));
  data.lines.forEach(function (line, index) {
    const failed = data.failure !== null && index === data.lines.length - 1;
    const box = element("div", failed ? "line failed" : "line");
    const span = line.lastLine > line.line ? "lines " + line.line + "-" + line.lastLine : "line " + line.line;
    box.appendChild(element("div", "where", span + ", offset " + line.offset + ", " + line.kind +
                            (line.ordinal > 0 ? " " + line.ordinal : "")));
    const more = line.moreBytes === 0 ? "" :
      "... (" + line.moreBytes + (line.moreBytes === 1 ? " byte" : " bytes") + " more)";
    box.appendChild(element("code", "", line.bytes + more));
    const effects = element("ul");
    line.effects.forEach(function (effect) { effects.appendChild(element("li", "", effect)); });
    box.appendChild(effects);
    statement.appendChild(box);
  });
  statement.appendChild(element("h2", "", "Notes"));
  const notes = element("div", "notes");
  const noteList = element("ul");
  if (data.notes.length === 0) noteList.appendChild(element("li", "", "none"));
  data.notes.forEach(function (note) { noteList.appendChild(element("li", "", "line " + note.line + ": " + note.text)); });
  notes.appendChild(noteList);
  statement.appendChild(notes);

  if (data.failure !== null) {
    const f = data.failure;
    picture.appendChild(element("h2", "", "Where it fails"));
    const box = element("div", "failure");
    box.appendChild(element("div", "answer", "run-time error " + f.code + ", exit status " + f.status));
    box.appendChild(element("div", "", "line " + f.line + ", column " + f.column + " (offset " + f.offset + ")"));
    box.appendChild(element("div", "", f.meaning));
    box.appendChild(element("div", "", "expected " + f.expected));
    const there = element("div", "", "the bytes there: ");
    there.appendChild(element("code", "", f.bytes));
    box.appendChild(there);
    picture.appendChild(box);
    return { rows: 0, columns: 0, scale: 0, origin: 0, path: [], canvas: null, pathColour: PATH_COLOUR,
             zoomTo: function () {} };
  }

  // The table as a heat map, one pixel a cell before zooming, the path over it.
  const rows = data.first.length + 1;
  const columns = data.second.length + 1;
  let highest = 0;
  for (let k = 0; k < values.length; ++k) highest = Math.max(highest, values[k]);
  const heat = document.createElement("canvas");
  heat.width = columns;
  heat.height = rows;
  const heatContext = heat.getContext("2d");
  const image = heatContext.createImageData(columns, rows);
  // A value's colour on the ramp, as four bytes at `at`.
  function colour(v, bytes, at) {
    const t = highest > 0 ? v / highest * (RAMP.length - 1) : 0;
    const stop = Math.min(Math.floor(t), RAMP.length - 2);
    const f = t - stop;
    for (let c = 0; c < 3; ++c) bytes[at + c] = Math.round(RAMP[stop][c] + (RAMP[stop + 1][c] - RAMP[stop][c]) * f);
    bytes[at + 3] = 255;
  }
  // Each value's colour once, then a word a cell: a path adds at most 255
  // a step, so there are far fewer values than cells in a large table.
  if (highest < rows * columns) {
    const palette = new Uint32Array(highest + 1);
    const paletteBytes = new Uint8Array(palette.buffer);
    for (let v = 0; v <= highest; ++v) colour(v, paletteBytes, 4 * v);
    const pixels = new Uint32Array(image.data.buffer);
    for (let k = 0; k < rows * columns; ++k) pixels[k] = palette[values[k]];
  } else {
    for (let k = 0; k < rows * columns; ++k) colour(values[k], image.data, 4 * k);
  }
  heatContext.putImageData(image, 0, 0);
  const path = data.path.map(function (step) { return [step.row, step.column]; });
  const onPath = new Uint8Array(rows * columns);
  path.forEach(function (cell) { onPath[cell[0] * columns + cell[1]] = 1; });

  picture.appendChild(element("div", "answer", "Answer " + data.answer + ", exit status " + data.status));
  const legend = element("div", "");
  legend.appendChild(document.createTextNode("D[i][j] from 0 "));
  legend.appendChild(element("span", "", "")).id = "ramp";
  legend.appendChild(document.createTextNode(" to " + highest + "; the path "));
  legend.appendChild(element("span", "swatch", ""));
  legend.appendChild(document.createTextNode("; rows: the first string (" + (rows - 1) +
                                             " symbols), columns: the second (" + (columns - 1) + ")"));
  picture.appendChild(legend);
  const controls = element("div", "");
  controls.id = "controls";
  const smaller = element("button", "", "\u2212");
  const larger = element("button", "", "+");
  const zoomText = element("span", "", "");
  controls.appendChild(smaller);
  controls.appendChild(larger);
  controls.appendChild(zoomText);
  controls.appendChild(element("span", "", "(or Ctrl and the wheel)"));
  picture.appendChild(controls);
  const viewport = element("div", "");
  viewport.id = "viewport";
  const canvas = element("canvas", "");
  canvas.id = "table";
  viewport.appendChild(canvas);
  picture.appendChild(viewport);
  const cellInfo = element("div", "");
  cellInfo.id = "cell";
  cellInfo.textContent = "Point at a cell to see its value and the move that gave it.";
  picture.appendChild(cellInfo);
  if (data.runs.length > 0 || path.length > 0) {
    picture.appendChild(element("h2", "", "The path, from the border to the answer"));
    const list = element("ul");
    const first = data.path[0];
    let sum = first.value;
    const firstWords = words.moves.find(function (move) { return move.name === first.move; }).words;
    list.appendChild(element("li", "", "D[" + first.row + "][" + first.column + "] = " + first.value + ": " +
                                       filled(firstWords, first.row, first.column, first.cost)));
    data.runs.forEach(function (run, k) {
      sum += run.cost;
      list.appendChild(element("li", "", words.runs[k] + " to D[" + run.row + "][" + run.column + "]: +" +
                                         run.cost + " = " + sum));
    });
    picture.appendChild(list);
  }

  function fitScale() {
    let best = SCALES[0];
    SCALES.forEach(function (s) { if (Math.max(rows, columns) * s <= 960) best = s; });
    return best;
  }
  const view = { rows: rows, columns: columns, scale: fitScale(), origin: 0, path: path, canvas: canvas,
                 pathColour: PATH_COLOUR, zoomTo: null };

  function draw() {
    const s = view.scale;
    const h = s >= HEADED_FROM ? s : 0;
    view.origin = h;
    canvas.width = columns * s + h;
    canvas.height = rows * s + h;
    const context = canvas.getContext("2d");
    context.imageSmoothingEnabled = false;
    if (h > 0) {
      // The headers: row i's symbol of the first string, column j's of the second.
      context.fillStyle = "#eef1f4";
      context.fillRect(0, 0, canvas.width, h);
      context.fillRect(0, 0, h, canvas.height);
      context.fillStyle = "#1b1b1b";
      context.font = Math.floor(s * 0.6) + "px monospace";
      context.textAlign = "center";
      context.textBaseline = "middle";
      for (let i = 1; i < rows; ++i) context.fillText(data.first.charAt(i - 1), h / 2, h + i * s + s / 2);
      for (let j = 1; j < columns; ++j) context.fillText(data.second.charAt(j - 1), h + j * s + s / 2, h / 2);
    }
    context.drawImage(heat, h, h, columns * s, rows * s);
    const colour = "rgb(" + PATH_COLOUR.join(",") + ")";
    context.fillStyle = colour;
    const edge = s < 8 ? s : Math.max(2, Math.floor(s / 8));
    path.forEach(function (cell) {
      const x = h + cell[1] * s;
      const y = h + cell[0] * s;
      if (edge === s) {
        context.fillRect(x, y, s, s);
      } else {
        context.fillRect(x, y, s, edge);
        context.fillRect(x, y + s - edge, s, edge);
        context.fillRect(x, y, edge, s);
        context.fillRect(x + s - edge, y, edge, s);
      }
    });
    if (s >= 28) {
      context.font = Math.floor(s / 3) + "px monospace";
      context.textAlign = "center";
      context.textBaseline = "middle";
      for (let i = 0; i < rows; ++i) {
        for (let j = 0; j < columns; ++j) {
          const v = values[i * columns + j];
          context.fillStyle = highest > 0 && v / highest > 0.6 ? "#000" : "#fff";
          context.fillText(String(v), h + j * s + s / 2, h + i * s + s / 2);
        }
      }
    }
    zoomText.textContent = s + " px a cell";
  }
  view.zoomTo = function (scale) { view.scale = scale; draw(); };
  function zoom(step) {
    const k = SCALES.indexOf(view.scale) + step;
    if (k >= 0 && k < SCALES.length) view.zoomTo(SCALES[k]);
  }
  smaller.addEventListener("click", function () { zoom(-1); });
  larger.addEventListener("click", function () { zoom(1); });
  viewport.addEventListener("wheel", function (event) {
    if (!event.ctrlKey) return;
    event.preventDefault();
    zoom(event.deltaY < 0 ? 1 : -1);
  }, { passive: false });

  function headed(i, j) {
    return "row " + i + (i > 0 ? ": " + symbolOf(data.first, i) + " of the first string" : "") +
      "; column " + j + (j > 0 ? ": " + symbolOf(data.second, j) + " of the second" : "");
  }
  canvas.addEventListener("mousemove", function (event) {
    const j = Math.floor((event.offsetX - view.origin) / view.scale);
    const i = Math.floor((event.offsetY - view.origin) / view.scale);
    if (i < 0 || j < 0 || i >= rows || j >= columns) return;
    const v = values[i * columns + j];
    const move = words.moves[moves[i * columns + j]];
    // The cell the move came from, and what it added to that cell's value.
    let from = null;
    let cost = v;
    if (move.name === "diagonal") {
      from = [i - 1, j - 1];
      cost = data.pairCosts[codeOf(data.first, i)][codeOf(data.second, j)];
    } else if (move.name === "left") {
      from = [i, j - 1];
      cost = data.gapCosts[codeOf(data.second, j)];
    } else if (move.name === "above") {
      from = [i - 1, j];
      cost = data.gapCosts[codeOf(data.first, i)];
    }
    const added = from === null ? "" :
      ", added to D[" + from[0] + "][" + from[1] + "] = " + values[from[0] * columns + from[1]];
    cellInfo.textContent = "D[" + i + "][" + j + "] = " + v + (onPath[i * columns + j] ? ", on the path" : "") +
      "\n" + filled(move.words, i, j, cost) + added + "\n" + headed(i, j);
  });
  draw();
  return view;
}
