// Records native events in a page of the shell, as the workspace's listeners would receive them; a second
// call for the same event starts the record afresh on the one listener.
export async function recordEvents(shell, label, event) {
  await shell.useWindow(label);
  const answer = await shell.evaluate(
    `const bridge = window.__KOVA_INTERNALS__;
     window.__kovaSeen = window.__kovaSeen || {};
     const listening = args[0] in window.__kovaSeen;
     window.__kovaSeen[args[0]] = [];
     if (listening) return true;
     const id = bridge.addHandler(args[0], (e) => window.__kovaSeen[args[0]].push(e.payload));
     await bridge.invoke('plugin:event|listen', { event: args[0], handler: id });
     return true;`,
    [event],
  );
  if (!answer.value) throw new Error(`cannot listen to ${event} in ${label}: ${answer.rejected}`);
}

// The payloads received so far, in order.
export async function seenEvents(shell, label, event) {
  await shell.useWindow(label);
  return (await shell.evaluate('return (window.__kovaSeen || {})[args[0]] ?? [];', [event])).value;
}
