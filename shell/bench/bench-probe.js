// Reports the first paint after the console's own script has run: module
// scripts run before DOMContentLoaded, and the second animation frame after
// it has been painted.
document.addEventListener("DOMContentLoaded", () => {
  requestAnimationFrame(() =>
    requestAnimationFrame(() => {
      fetch("http://127.0.0.1:@BRIMHALE_BENCH_REPORT_PORT@/painted", { method: "POST", mode: "no-cors", body: "" });
    }),
  );
});
