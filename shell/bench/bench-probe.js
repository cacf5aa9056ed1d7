// Reports the sign-in page's first paint: the second animation frame after
// its password field is in the document has been painted.
//
// The console opens a blocking alert as it mounts, which stops the page's
// frames until someone answers it; here it is answered at once, the same in
// both runs, so that what is timed is start-up and not the wait for a click.
window.alert = () => {};

(() => {
  const report = () =>
    requestAnimationFrame(() =>
      requestAnimationFrame(() => {
        fetch("http://127.0.0.1:@BRIMHALE_BENCH_REPORT_PORT@/painted", { method: "POST", mode: "no-cors", body: "" });
      }),
    );
  const shown = () => document.querySelector('input[type="password"]') !== null;
  const watcher = new MutationObserver(() => {
    if (!shown()) return;
    watcher.disconnect();
    report();
  });
  watcher.observe(document, { childList: true, subtree: true });
})();
