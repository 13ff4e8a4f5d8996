"use strict";
// The live page's module in a script: alignLive(module, codeStart)
// instantiates the compiled align-explain-live.wasm (codeStart: where its
// code section's contents start in its bytes, alignCodeStart) and gives
// alignExplain(statement, name),
// which runs the statement as align runs it and reads it as align-explain
// reads it (module.cpp). `statement` is a Uint8Array of bytes, or a string
// whose characters are the bytes (Latin-1: one above U+00FF is refused with
// a RangeError); `name` names it in the explanation. It gives:
//   output   what align writes, a character a byte (the answer's line, or
//            the failure report, whose addresses are the module's own: the
//            offsets of the calls in align-explain-live.wasm's code, as its
//            debug information has them)
//   status   align's exit status; code: the failure's code, 0 after an answer
//   answer   D[n1][n2], or null after a failure
//   line, column, offset   where a failure on the reading is (from 1, 1
//            and 0), or null
//   lines    each line as read, as align-explain --json gives them
//   explanation   the whole of align-explain --json's object
//   words    the page's words (html_page.h)
//   table    {rows, columns, values: Int32Array, moves: Uint8Array} row
//            by row, or null after a failure
// A module that traps (a bug, or memory that cannot be had) is started
// again and the call throws.
function alignLive(compiled, codeStart) {
  let exports = null;

  // The import align.callSites: the code offsets of the wasm frames on the
  // stack, the innermost first, from the host's stack trace, which gives
  // them from the module's first byte (runtime/os/wasm/host_frames.cpp).
  function callSites(at, most) {
    const limit = Error.stackTraceLimit;
    Error.stackTraceLimit = most + 16;
    const stack = String(new Error().stack);
    Error.stackTraceLimit = limit;
    const sites = new Uint32Array(exports.memory.buffer, at, most);
    let count = 0;
    for (const frame of stack.matchAll(/wasm-function\[\d+\]:0x([0-9a-f]+)/g)) {
      if (count === most) break;
      sites[count++] = parseInt(frame[1], 16) - codeStart;
    }
    return count;
  }

  function start() {
    exports = new WebAssembly.Instance(compiled, { align: { callSites: callSites } }).exports;
    exports._initialize();
  }
  start();

  function bytesOf(statement) {
    if (statement instanceof Uint8Array) return statement;
    if (typeof statement !== "string") throw new TypeError("a statement is a string or a Uint8Array");
    const bytes = new Uint8Array(statement.length);
    for (let k = 0; k < statement.length; ++k) {
      const c = statement.charCodeAt(k);
      if (c > 0xFF) {
        throw new RangeError("character " + k + " of the statement, U+" + c.toString(16).toUpperCase().padStart(4, "0") +
                             ", is above U+00FF: not one byte");
      }
      bytes[k] = c;
    }
    return bytes;
  }
  const utf8 = new TextDecoder("utf-8");
  const nameBytes = new TextEncoder();
  function text(at, size) { return utf8.decode(new Uint8Array(exports.memory.buffer, at, size)); }

  return function alignExplain(statement, name) {
    const bytes = bytesOf(statement);
    const named = nameBytes.encode(name === undefined ? "the statement" : String(name));
    let run;
    let explanation;
    let words;
    let table = null;
    let output = "";
    try {
      const at = exports.alignLiveBuffer(bytes.length + named.length);
      if (at === 0) throw new RangeError("no memory for a statement of " + bytes.length + " bytes");
      const memory = new Uint8Array(exports.memory.buffer);
      memory.set(bytes, at);
      memory.set(named, at + bytes.length);
      exports.alignLiveName(at + bytes.length, named.length);
      const resultAt = exports.alignLiveExplain(bytes.length);
      run = JSON.parse(text(resultAt, exports.alignLiveResultSize()));
      explanation = JSON.parse(text(run.explanation, run.explanationSize));
      words = JSON.parse(text(run.words, run.wordsSize));
      const written = new Uint8Array(exports.memory.buffer, run.output, run.outputSize);
      for (let k = 0; k < written.length; ++k) output += String.fromCharCode(written[k]);
      if (run.values !== 0) {
        const cells = run.rows * run.columns;
        table = {
          rows: run.rows,
          columns: run.columns,
          values: new Int32Array(exports.memory.buffer.slice(run.values, run.values + 4 * cells)),
          moves: new Uint8Array(exports.memory.buffer.slice(run.moves, run.moves + cells)),
        };
      }
    } catch (error) {
      if (error instanceof WebAssembly.RuntimeError) {
        start();
        throw new Error("align-explain's module stopped (" + error.message + "): it was started again");
      }
      throw error;
    }
    return {
      output: output,
      status: run.status,
      code: run.code,
      answer: run.answer,
      line: run.line,
      column: run.column,
      offset: run.offset,
      lines: explanation.lines,
      explanation: explanation,
      words: words,
      table: table,
    };
  };
}

// Where the contents of a module's code section (id 10) start in its bytes:
// each section is its id, its size as a LEB128 number and its contents.
function alignCodeStart(bytes) {
  const CODE_SECTION = 10;
  let at = 8;  // the magic number and the version
  while (at < bytes.length) {
    const id = bytes[at++];
    let size = 0;
    for (let shift = 0; ; shift += 7) {
      const b = bytes[at++];
      size += (b & 0x7F) * Math.pow(2, shift);
      if (b < 0x80) break;
    }
    if (id === CODE_SECTION) return at;
    at += size;
  }
  throw new Error("the module has no code section");
}
