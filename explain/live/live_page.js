// The live page: the statement in the editor read and solved by the module
// on each edit, and drawn as the static page draws it (alignExplainPage,
// page.js). window.alignExplain(statement, name) is the module's face
// (live_module.js), set once the module has compiled, which
// window.alignExplainReady (a promise of it) tells. A statement past
// BACKGROUND bytes is read in a worker, with the page saying so, so that
// the page answers while it is read; one past EDITABLE bytes is not put in
// the editor, whose text a browser lays out whole. window.alignLivePage
// gives the tests and the bench the page's state: {view (the drawn table's,
// as the static page's window.alignExplain), result (the last run's),
// redrawn (milliseconds the last redraw took), busy, redraw()}.
(function () {
  const BACKGROUND = 1 << 20;
  const EDITABLE = 1 << 20;
  const parts = { subtitle: document.getElementById("subtitle"), statement: document.getElementById("statement"),
                  picture: document.getElementById("picture") };
  const editor = document.getElementById("text");
  const backdrop = document.getElementById("backdrop");
  const where = document.getElementById("where");
  const doing = document.getElementById("doing");
  const page = { view: null, result: null, redrawn: 0, busy: false, redraw: redraw };
  window.alignLivePage = page;

  // The statement: the editor's text, or bytes opened or pasted that are
  // too long to edit (then `held`); named by the file it came from.
  let held = null;
  let statementName = "the statement";
  let explain = null;
  let worker = null;
  let serial = 0;

  function decoded(base64) {
    const text = atob(base64.replace(/\s+/g, ""));
    const bytes = new Uint8Array(text.length);
    for (let k = 0; k < text.length; ++k) bytes[k] = text.charCodeAt(k);
    return bytes;
  }
  function latin1(bytes) {
    let text = "";
    for (let k = 0; k < bytes.length; k += 8192) text += String.fromCharCode.apply(null, bytes.subarray(k, k + 8192));
    return text;
  }
  function sizeOf(statement) { return statement.length; }

  // The failure's place in the editor's text, from its line and column:
  // the editor keeps every line end as LF, and the reader ends a line at
  // LF, CR or CR LF, so line L is what follows the editor's (L-1)-th LF.
  function markAt(line, column) {
    const text = editor.value;
    let start = 0;
    for (let l = 1; l < line && start >= 0; ++l) {
      const end = text.indexOf("\n", start);
      start = end < 0 ? -1 : end + 1;
    }
    if (start < 0) return null;
    return Math.min(start + column - 1, text.length);
  }
  function mark(at) {
    backdrop.replaceChildren();
    if (at === null) return;
    const text = editor.value;
    const shown = document.createElement("mark");
    const there = text.charAt(at);
    // A line end or the text's end is marked by a space before it.
    shown.textContent = there === "" || there === "\n" ? " " : there;
    backdrop.append(text.slice(0, at), shown, text.slice(there === "\n" ? at : at + 1));
    backdrop.scrollTop = editor.scrollTop;
  }

  function say(text, failed) {
    where.textContent = text;
    where.className = failed ? "failed" : "";
  }

  function show(result, inEditor) {
    page.result = result;
    const data = result.explanation;
    const table = result.table;
    page.view = alignExplainPage(parts, data, result.words, table ? table.values : null, table ? table.moves : null);
    if (result.status === 0) {
      say("Answer " + result.answer, false);
      mark(null);
    } else if (data.failure !== null) {
      const f = data.failure;
      say("line " + f.line + ", column " + f.column + ": run-time error " + f.code + ", " + f.meaning +
          " (expected " + f.expected + ")", true);
      mark(inEditor ? markAt(f.line, f.column) : null);
    } else {
      say("run-time error " + result.code + ", exit status " + result.status, true);
      mark(null);
    }
  }

  // A statement past BACKGROUND bytes, read in a worker that runs the same
  // module: the page stays live, and a later edit's run wins.
  function workerMain() {
    let explainHere = null;
    self.onmessage = function (event) {
      const message = event.data;
      if (message.module) {
        explainHere = alignLive(message.module, message.codeStart);
        return;
      }
      let reply;
      try {
        reply = { serial: message.serial, result: explainHere(message.statement, message.name) };
      } catch (error) {
        reply = { serial: message.serial, error: String(error.message || error) };
      }
      const moved = reply.result && reply.result.table ?
        [reply.result.table.values.buffer, reply.result.table.moves.buffer] : [];
      self.postMessage(reply, moved);
    };
  }
  function startWorker(compiled, codeStart) {
    const source = [alignLive.toString(), alignCodeStart.toString(), "(" + workerMain.toString() + ")();"].join("\n");
    try {
      worker = new Worker(URL.createObjectURL(new Blob(["\"use strict\";\n" + source], { type: "text/javascript" })));
      worker.postMessage({ module: compiled, codeStart: codeStart });
    } catch (error) {
      worker = null;  // read on the page itself, then
    }
  }

  function redraw() {
    const statement = held !== null ? held : editor.value;
    const name = statementName;
    const inEditor = held === null;
    const mine = ++serial;
    if (sizeOf(statement) > BACKGROUND && worker !== null) {
      page.busy = true;
      const started = performance.now();
      doing.textContent = "reading " + sizeOf(statement).toLocaleString("en") +
        " bytes in the background: the page stays live";
      worker.onmessage = function (event) {
        if (event.data.serial !== serial) return;  // an edit since
        page.busy = false;
        if (event.data.error) {
          doing.textContent = "";
          say(event.data.error, true);
          return;
        }
        const drawing = performance.now();
        show(event.data.result, inEditor);
        page.redrawn = performance.now() - drawing;
        doing.textContent = sizeOf(statement).toLocaleString("en") + " bytes read in " +
          Math.round(performance.now() - started) + " ms";
      };
      // A worker the system stops (out of memory) tells no result.
      worker.onerror = function (event) {
        if (mine !== serial) return;
        page.busy = false;
        doing.textContent = "";
        say("the background reading stopped: " + (event.message || "the worker failed"), true);
      };
      worker.postMessage({ serial: mine, statement: statement, name: name });
      return;
    }
    const started = performance.now();
    page.busy = false;
    doing.textContent = "";
    try {
      show(explain(statement, name), inEditor);
    } catch (error) {
      // A character that is not one byte, marked where it is; or no memory
      // for the statement, or a module that stopped (started again).
      const at = /^character (\d+)/.exec(error.message);
      say(error.message + (at ? "; the page reads the statement as Latin-1" : ""), true);
      mark(at && inEditor ? Number(at[1]) : null);
    }
    page.redrawn = performance.now() - started;
  }

  // Bytes too long for the editor are held, the editor saying what it holds.
  function take(bytes, name) {
    statementName = name;
    if (bytes.length > EDITABLE) {
      held = bytes;
      editor.value = "";
      editor.placeholder = name + ": " + bytes.length.toLocaleString("en") +
        " bytes, too long to edit here (type to start a new statement)";
    } else {
      held = null;
      editor.value = typeof bytes === "string" ? bytes : latin1(bytes);
    }
    redraw();
  }

  editor.addEventListener("input", function () {
    held = null;
    redraw();
  });
  editor.addEventListener("scroll", function () { backdrop.scrollTop = editor.scrollTop; });
  editor.addEventListener("paste", function (event) {
    const text = event.clipboardData ? event.clipboardData.getData("text") : "";
    if (text.length <= EDITABLE) return;
    event.preventDefault();
    const before = held !== null ? "" : editor.value.slice(0, editor.selectionStart);
    const after = held !== null ? "" : editor.value.slice(editor.selectionEnd);
    take(before + text + after, "the pasted statement");
  });
  document.getElementById("open").addEventListener("change", function (event) {
    const file = event.target.files[0];
    if (!file) return;
    doing.textContent = "opening " + file.name;
    file.arrayBuffer().then(function (buffer) { take(new Uint8Array(buffer), file.name); },
                            function (error) { doing.textContent = file.name + ": " + error.message; });
  });

  const moduleBytes = decoded(document.getElementById("live-module").textContent);
  const codeStart = alignCodeStart(moduleBytes);
  window.alignExplainReady = WebAssembly.compile(moduleBytes).then(function (compiled) {
    explain = alignLive(compiled, codeStart);
    window.alignExplain = function alignExplain(statement, name) { return explain(statement, name); };
    startWorker(compiled, codeStart);
    const preloaded = document.getElementById("preloaded").textContent.trim();
    if (preloaded !== "") {
      const nameEnd = preloaded.indexOf(" ");
      take(decoded(preloaded.slice(nameEnd + 1)), new TextDecoder().decode(decoded(preloaded.slice(0, nameEnd))));
    } else {
      redraw();
    }
    return window.alignExplain;
  });
})();
