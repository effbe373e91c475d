// Times command calls inside the page. WebKit coarsens performance.now() to about 1 ms, so calls
// are timed in groups and divided. Run with shell.evaluate(pageTimingScript, [command, args, calls, group]);
// resolves to per-call { p50, p95, p99, mean } in ms.
export const pageTimingScript = `
  const [command, commandArgs, calls, group] = args;
  const invoke = window.__KOVA_INTERNALS__.invoke;
  for (let i = 0; i < 20; i++) await invoke(command, commandArgs);
  const perCall = [];
  for (let g = 0; g < calls / group; g++) {
    const start = performance.now();
    for (let i = 0; i < group; i++) await invoke(command, commandArgs);
    perCall.push((performance.now() - start) / group);
  }
  perCall.sort((a, b) => a - b);
  const at = (q) => perCall[Math.min(perCall.length - 1, Math.floor(q * perCall.length))];
  return { p50: at(0.5), p95: at(0.95), p99: at(0.99), mean: perCall.reduce((a, b) => a + b, 0) / perCall.length };
`;
