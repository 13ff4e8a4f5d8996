// The static page (align-explain --html): draws the explanation the page
// holds, and leaves the view in window.alignExplain, which the tests read.
(function () {
  function bytesOf(id) {
    const text = atob(document.getElementById(id).textContent.trim());
    const bytes = new Uint8Array(text.length);
    for (let k = 0; k < text.length; ++k) bytes[k] = text.charCodeAt(k);
    return bytes;
  }
  const data = JSON.parse(document.getElementById("explanation").textContent);
  const words = JSON.parse(document.getElementById("words").textContent);
  const parts = { subtitle: document.getElementById("subtitle"), statement: document.getElementById("statement"),
                  picture: document.getElementById("picture") };
  const tabled = data.failure === null;
  window.alignExplain = alignExplainPage(parts, data, words, tabled ? new Int32Array(bytesOf("cell-values").buffer) : null,
                                         tabled ? bytesOf("cell-moves") : null);
})();
