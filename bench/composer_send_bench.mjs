// Sending a text in the real shell: from the Enter key in the composer to the message shown as
// "sending" (held by the chat store, then the next frame painted with the bubble in the room's chat
// window). Signed in to the development backend. Prints figures; asserts nothing.
// Run: tests/e2e/run.sh bench/composer_send_bench.mjs   (after scripts/build.sh -DKOVA_TEST_BUILD=ON)
import { after, before, it } from 'node:test';
import { control, startDevBackend } from '../tests/e2e/lib/dev_backend.mjs';
import { signInByPhone } from '../tests/e2e/lib/signed_in.mjs';
import { startShell, waitFor } from '../tests/e2e/lib/shell.mjs';

// The team room: no service session to check before the send, so the figure is the page's own work
// (a customer room whose session must be checked first waits one backend round trip before storing).
const ROOM = 'room-team-1';
const ROW = `[data-testid="room-list-row"][data-room-id="${ROOM}"]`;
const INPUT = `[data-testid="chat-window-${ROOM}"] [data-testid="composer-input"]`;
const LIST = `[data-testid="chat-window-${ROOM}"] [data-testid="message-list-rows"]`;
const SENDS = Number(process.env.KOVA_BENCH_SENDS ?? 200);

let backend;
let shell;
const page = async (body, args = []) => {
  const answer = await shell.evaluate(body, args);
  if ('rejected' in answer) throw new Error(answer.rejected);
  return answer.value;
};

before(async () => {
  backend = await startDevBackend();
  await control('reset', {});
  shell = await startShell();
  await signInByPhone(shell);
  // The composer of the room's chat window on the messages page, as the agent uses it.
  await waitFor(() => page('return typeof window.__kovaAutomation?.chatStore === "function";'), 'the chat store');
  await waitFor(() => page('return document.querySelector(args[0]) !== null;', [ROW]), 'the room in the list', 60000);
  await shell.session.click(`${ROW} [data-testid="room-list-row-title"]`);
  await waitFor(() => page('return document.querySelector(args[0]) !== null;', [INPUT]), 'the composer of the room’s window');
  await shell.session.setTimeouts({ script: 600_000 });
});
after(async () => {
  await shell?.stop();
  await backend?.stop();
});

it(`prints Enter → shown as sending over ${SENDS} sends`, { timeout: 600_000 }, async () => {
  const figures = await page(
    `const store = window.__kovaAutomation.chatStore();
     const input = document.querySelector(args[2]);
     const setValue = Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value').set;
     const frame = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
     const held = (text) => (store.getState().messages[args[1]] ?? []).some((m) => m.text === text && m.status === 'sending');
     const bubbles = document.querySelector(args[3]);
     const bubbleShown = (text) => [...bubbles.querySelectorAll('[data-testid="message-list-bubble"]')].some((el) => el.textContent.includes(text));
     let withBubble = 0;
     // What runs between Enter and the frame: the moment the bubble reached the DOM, and the bridge calls issued
     // (the page's calls to the shell are fetches of the app scheme; the command is the last part of the address).
     const committed = [];
     const calls = new Map();
     let counting = false;
     const fetchOf = window.fetch;
     window.fetch = (url, ...rest) => {
       if (counting && String(url).includes('__kova_ipc__/')) {
         const command = decodeURIComponent(String(url).split('__kova_ipc__/')[1]);
         calls.set(command, (calls.get(command) ?? 0) + 1);
       }
       return fetchOf(url, ...rest);
     };
     const stored = [];
     const painted = [];
     const typed = [];
     const unchanged = [];
     for (let i = 0; i < args[0]; i++) {
       const still = performance.now();
       await frame();
       unchanged.push(performance.now() - still);
       const text = 'bench ' + i + ' ' + Math.random().toString(36).slice(2, 8);
       const typing = performance.now();
       setValue.call(input, text);
       input.dispatchEvent(new Event('input', { bubbles: true }));
       await frame();
       typed.push(performance.now() - typing);
       // The frame is asked for the moment the store holds the message, as the typing frame is asked for
       // right after the input: a timer polling for it would run only after the browser had already drawn
       // the frame with the bubble, and would time the frame after that one.
       let storedAt = 0;
       let paintedAt = 0;
       let committedAt = 0;
       const watch = new MutationObserver(() => {
         if (!committedAt && bubbleShown(text)) committedAt = performance.now();
       });
       watch.observe(bubbles, { childList: true, subtree: true, characterData: true });
       const stop = store.subscribe(() => {
         if (storedAt || !held(text)) return;
         storedAt = performance.now();
         requestAnimationFrame(() => {
           if (bubbleShown(text)) withBubble += 1;
           setTimeout(() => { paintedAt = performance.now(); counting = false; }, 0);
         });
       });
       counting = true;
       const start = performance.now();
       input.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true }));
       while (!paintedAt) await new Promise((resolve) => setTimeout(resolve, 0));
       stop();
       watch.disconnect();
       committed.push((committedAt || paintedAt) - start);
       stored.push(storedAt - start);
       painted.push(paintedAt - start);
     }
     window.fetch = fetchOf;
     const sorted = (xs) => [...xs].sort((a, b) => a - b);
     const pick = (xs, q) => sorted(xs)[Math.min(xs.length - 1, Math.floor(q * xs.length))];
     const mean = (xs) => xs.reduce((a, b) => a + b, 0) / xs.length;
     return { n: args[0], withBubble, storedMean: mean(stored), storedP50: pick(stored, 0.5), storedP95: pick(stored, 0.95),
              paintedMean: mean(painted), paintedP50: pick(painted, 0.5), paintedP95: pick(painted, 0.95), paintedMax: pick(painted, 1),
              committedP50: pick(committed, 0.5), committedP95: pick(committed, 0.95), calls: [...calls].map(([c, n]) => c + ' ' + (n / args[0]).toFixed(1)).join(', '),
              typedP50: pick(typed, 0.5), typedP95: pick(typed, 0.95), unchangedP50: pick(unchanged, 0.5), unchangedP95: pick(unchanged, 0.95) };`,
    [SENDS, ROOM, INPUT, LIST],
  );
  const ms = (x) => `${x.toFixed(2)} ms`;
  console.log(`Enter → held as sending in the chat store: mean ${ms(figures.storedMean)}, p50 ${ms(figures.storedP50)}, p95 ${ms(figures.storedP95)} (${figures.n} sends)`);
  console.log(`Enter → next frame painted with it:       mean ${ms(figures.paintedMean)}, p50 ${ms(figures.paintedP50)}, p95 ${ms(figures.paintedP95)}, max ${ms(figures.paintedMax)} (target < 50 ms); the bubble in the DOM at that frame in ${figures.withBubble} of ${figures.n}`);
  console.log(`Enter → the bubble in the DOM:             p50 ${ms(figures.committedP50)}, p95 ${ms(figures.committedP95)}`);
  console.log(`bridge calls issued between Enter and that frame, per send: ${figures.calls || 'none'}`);
  // The same page's frame after typing one text (no send): what a frame costs here at all.
  console.log(`reference, typing → next frame painted:  p50 ${ms(figures.typedP50)}, p95 ${ms(figures.typedP95)}; send / reference p50 ${(figures.paintedP50 / figures.typedP50).toFixed(2)}`);
  // A frame with nothing changed: the floor of any of the figures above on this machine now.
  console.log(`floor, an unchanged frame:               p50 ${ms(figures.unchangedP50)}, p95 ${ms(figures.unchangedP95)}; target: Enter → frame <= typing → frame + one unchanged frame = ${ms(figures.typedP50 + figures.unchangedP50)}`);
});
