// How the workspace looks and answers the pointer in the real shell: the team avatar's tip leaves when
// the avatar opens the drawer, settings opened from the team drawer lies over the drawer and stays open
// when clicked, the hand-over panel's send button keeps its own colours, a right-click or a half-second
// press on a message opens the message menu and never the engine's, emoji are drawn in colour, texts come
// in the interface language, and the screenshot settings speak of this system.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { OWNS_ITS_CENTRE, startChatShell } from './lib/chat_shell.mjs';
import { waitFor } from './lib/shell.mjs';
import { describeWindow, findWindow, openPopupMenus as nativeMenus } from './lib/x11.mjs';
import { windowsOf } from './lib/file_dialog.mjs';

const xdotool = (...args) => execFileSync('xdotool', args.map(String), { stdio: ['ignore', 'pipe', 'ignore'] }).toString();


describe('layers, menus and colours in the shell', () => {
  let chat;
  let shell;
  let page;
  let has;
  let windowOf;
  let openWindow;

  const centreOf = (selector) =>
    page('const r = document.querySelector(args[0]).getBoundingClientRect(); return [Math.round(r.left + r.width / 2), Math.round(r.top + Math.min(r.height / 2, 12))];', [selector]);
  const pointerAt = async (selector) => {
    const main = findWindow(shell.pid, 'KovaDesktop');
    const [x, y] = await centreOf(selector);
    xdotool('mousemove', '--window', main.id, x, y);
  };

  before(async () => {
    chat = await startChatShell({ keyring: true });
    ({ shell, page, has, windowOf, openWindow } = chat);
  });
  after(() => chat?.stop());

  it('settings opened from the team drawer lies over it and a click inside keeps it open', async () => {
    await shell.session.click('[data-testid="sidebar-team"]');
    await waitFor(() => has('[data-testid="drawer"] [data-testid="desktop-settings-entry"]'), 'the drawer');
    await shell.session.click('[data-testid="desktop-settings-entry"]');
    const dialog = '[data-testid="desktop-settings-modal"]';
    await waitFor(() => has(dialog), 'the settings dialog');
    await waitFor(async () => (await page(OWNS_ITS_CENTRE, [dialog])) === true, 'the dialog on top at its centre');

    // A real click on the dialog's own text, where the drawer's backdrop used to catch it.
    await page('window.__kovaClicks = 0; document.addEventListener("click", () => { window.__kovaClicks += 1; }, true);');
    await pointerAt(`${dialog} h2`);
    xdotool('click', '1');
    await waitFor(async () => (await page('return window.__kovaClicks;')) > 0, 'the click handled');
    assert.equal(await has(dialog), true, 'the dialog stays open');
    assert.equal(await page(OWNS_ITS_CENTRE, [dialog]), true);

    await shell.session.click('[data-testid="desktop-settings-close"]');
    await waitFor(async () => !(await has(dialog)), 'the dialog closed');
    await shell.session.click('[data-testid="drawer-close"]');
    await waitFor(async () => !(await has('[data-testid="drawer"]')), 'the drawer closed');
  });

  it('a click in the team drawer while it still slides in is a click: the drawer stays and so does the dialog it opened', async () => {
    const drawer = '[data-testid="drawer"]';
    const dialog = '[data-testid="desktop-settings-modal"]';
    // A busy machine draws the drawer's first frames late, so the first click can come while the panel
    // is still mostly off screen. Hold its slide a third of the way in, where a press used to be taken
    // for a swipe back out.
    await page(`window.__kovaHeld = [];
      new MutationObserver((changes, observer) => {
        const drawer = document.querySelector(args[0]);
        if (!drawer) return;
        observer.disconnect();
        for (const slide of drawer.getAnimations()) {
          slide.pause();
          slide.currentTime = 60;
          window.__kovaHeld.push(slide);
        }
      }).observe(document.body, { childList: true, subtree: true });
      return true;`, [drawer]);
    await shell.session.click('[data-testid="sidebar-team"]');
    await waitFor(async () => (await page('return window.__kovaHeld.length;')) > 0, 'the drawer held in its slide');
    const point = await page(`const r = document.querySelector(args[0]).getBoundingClientRect();
      const left = Math.max(r.left, 0);
      return left < r.right - 8 && r.left < -20 ? [Math.round((left + r.right) / 2), Math.round(r.top + r.height / 2)] : null;`, ['[data-testid="desktop-settings-entry"]']);
    assert.ok(point, 'the settings entry partly on screen, the drawer still sliding in');
    xdotool('mousemove', '--window', findWindow(shell.pid, 'KovaDesktop').id, ...point);
    xdotool('click', '1');
    await waitFor(() => has(dialog), 'the settings dialog');
    await page('for (const slide of window.__kovaHeld) slide.play(); return true;');
    // Wait for the panel to come to rest, on screen or gone.
    await waitFor(() => page('const d = document.querySelector(args[0]); return !d || d.getAnimations().length === 0;', [drawer]), 'the drawer at rest');
    assert.equal(await page('return document.querySelector(args[0])?.dataset.state ?? "gone";', [drawer]), 'open');
    assert.equal(await has(dialog), true, 'the dialog stays open');

    await shell.session.click('[data-testid="desktop-settings-close"]');
    await waitFor(async () => !(await has(dialog)), 'the dialog closed');
    await shell.session.click('[data-testid="drawer-close"]');
    await waitFor(async () => !(await has(drawer)), 'the drawer closed');
  });

  it('the tip of the team avatar shows on hover and is gone once a click on the avatar opened the drawer', async () => {
    const tip = '[data-testid="sidebar-team-tip"]';
    await pointerAt('[data-testid="sidebar-team"]');
    await waitFor(() => has(tip), 'the tip under the pointer');
    xdotool('click', '1');
    await waitFor(() => has('[data-testid="drawer"]'), 'the drawer');
    await new Promise((resolve) => setTimeout(resolve, 1000));
    assert.equal(await has(tip), false, 'no tip over the drawer');
    await shell.session.click('[data-testid="drawer-close"]');
    await waitFor(async () => !(await has('[data-testid="drawer"]')), 'the drawer closed');
    await new Promise((resolve) => setTimeout(resolve, 1000));
    assert.equal(await has(tip), false, 'focus handed back to the avatar brings no tip');
  });

  it("the sidebar's own avatar and its navigation show their names in page tips, which leave on a click", async () => {
    // The name is the label, or the text the item shows (before its unread count).
    const nameOf = 'const b = document.querySelector(args[0]); return [b.getAttribute("aria-label") ?? b.textContent.trim(), b.hasAttribute("title")];';
    for (const [button, name] of [['sidebar-me', '我的'], ['sidebar-nav-customers', '客戶'], ['sidebar-nav-messages', '訊息']]) {
      // Named for assistive technology, with no window-system tip that the page could not take down.
      const [label, titled] = await page(nameOf, [`[data-testid="${button}"]`]);
      assert.ok(label.startsWith(name), `${button} is named ${label}`);
      assert.equal(titled, false, `${button} has a title`);
      await pointerAt(`[data-testid="${button}"]`);
      await waitFor(async () => (await page('return document.querySelector(args[0])?.textContent;', [`[data-testid="${button}-tip"]`])) === name, `the tip of ${button}`);
    }
    xdotool('click', '1');
    await waitFor(async () => !(await has('[data-testid="sidebar-nav-messages-tip"]')), 'the tip gone with the click');
  });

  it("the hand-over panel's send button is indigo with white text, and its note field and counter lie inside it", async () => {
    const roomId = 'room-svc-3';
    await openWindow(roomId);
    await waitFor(() => has(`${windowOf(roomId)} [data-testid="handover-change"]`), 'the handover button');
    await shell.session.click(`${windowOf(roomId)} [data-testid="handover-change"]`);
    await waitFor(() => has('[data-testid="handover-submit"]'), 'the handover panel');
    // On the pop-over layer: over the chat window and its neighbours, wherever the window sits.
    assert.equal(await page(OWNS_ITS_CENTRE, ['[data-testid="handover-panel"]']), true);
    const [background, color] = await page('const style = getComputedStyle(document.querySelector(args[0])); return [style.backgroundColor, style.color];', ['[data-testid="handover-submit"]']);
    assert.equal(background, 'rgb(79, 70, 229)');
    assert.equal(color, 'rgb(255, 255, 255)');
    const outside = await page(`const panel = document.querySelector('[data-testid="handover-panel"]').getBoundingClientRect();
      const note = document.querySelector('[data-testid="handover-note"]');
      return [note, note.nextElementSibling].filter((e) => e.getBoundingClientRect().right > panel.right - 1).map((e) => e.outerHTML.slice(0, 60));`);
    assert.deepEqual(outside, [], 'the note field and its counter end inside the panel');
    await shell.session.click(`${windowOf(roomId)} [data-testid="handover-change"]`);
    await waitFor(async () => !(await has('[data-testid="handover-panel"]')), 'the panel closed');
  });

  describe('the message menu', () => {
    const roomId = 'room-svc-1';
    const bubble = () => `${windowOf(roomId)} [data-testid="message-list-bubble"] [data-testid="message-list-text"]`;
    const closeMenu = async () => {
      xdotool('key', 'Escape');
      await waitFor(async () => !(await has('[data-testid="message-menu"]')), 'the message menu closed');
    };

    before(async () => {
      await openWindow(roomId);
      await waitFor(() => has(bubble()), 'a text message');
    });

    it('opens on a right-click, with no engine menu over it', async () => {
      await pointerAt(bubble());
      xdotool('click', '3');
      await waitFor(() => has('[data-testid="message-menu"]'), 'the message menu');
      assert.deepEqual(nativeMenus(), []);
      assert.equal(await page(OWNS_ITS_CENTRE, ['[data-testid="message-menu"]']), true);
      await closeMenu();
    });

    it('opens on a press held past half a second', async () => {
      await pointerAt(bubble());
      xdotool('mousedown', '1');
      execFileSync('sleep', ['0.7']);
      xdotool('mouseup', '1');
      await waitFor(() => has('[data-testid="message-menu"]'), 'the message menu');
      assert.deepEqual(nativeMenus(), []);
      await closeMenu();
    });

    it("a toast of the menu's action leaves the window's header and service bar uncovered", async () => {
      await pointerAt(bubble());
      xdotool('click', '3');
      await waitFor(() => has('[data-testid="message-menu-copy"]'), 'the copy item');
      await shell.session.click('[data-testid="message-menu-copy"]');
      await waitFor(() => has('[data-sonner-toast]'), 'the toast');
      // The toast slides in from the top; where it comes to rest is what counts.
      const overlap = () => page(`
        const toast = document.querySelector('[data-sonner-toast]').getBoundingClientRect();
        return [args[0], args[1]].map((selector) => {
          const r = document.querySelector(selector).getBoundingClientRect();
          return Math.max(0, Math.min(r.bottom, toast.bottom) - Math.max(r.top, toast.top)) * Math.max(0, Math.min(r.right, toast.right) - Math.max(r.left, toast.left));
        });`, [`${windowOf(roomId)} [data-testid="chat-window-header"]`, `${windowOf(roomId)} [data-testid="service-bar"]`]);
      await waitFor(async () => (await overlap()).every((area) => area === 0), 'the toast at rest below the header');
      // The toast's own close button is an icon button like the others: named, with its name as a tooltip.
      const close = await page('const b = document.querySelector("[data-sonner-toast] [data-close-button]"); return b && [b.getAttribute("aria-label"), b.title];');
      assert.deepEqual(close, ['關閉', '關閉']);
    });

    it('a right-click in a text field still gets the engine menu', async () => {
      await pointerAt(`${windowOf(roomId)} [data-testid="composer-input"]`);
      xdotool('click', '3');
      await waitFor(() => nativeMenus().length === 1, 'the engine menu');
      xdotool('key', 'Escape');
      await waitFor(() => nativeMenus().length === 0, 'the engine menu closed');
      assert.equal(await has('[data-testid="message-menu"]'), false);
    });
  });

  it('emoji are drawn in colour with the page font', async () => {
    assert.match(execFileSync('fc-match', ['emoji']).toString(), /Color Emoji/);
    // The page's own font list, drawn the way text is: a colour glyph has saturated pixels, an outline
    // glyph only the ink colour.
    const probe = `
      const span = document.createElement('span');
      span.textContent = '\u{1F600}';
      span.style.fontSize = '48px';
      document.body.append(span);
      const family = getComputedStyle(span).fontFamily;
      await document.fonts.load('48px ' + family, span.textContent);
      span.remove();
      const canvas = document.createElement('canvas');
      canvas.width = canvas.height = 64;
      const g = canvas.getContext('2d');
      g.font = '48px ' + family;
      g.fillStyle = '#000';
      g.textBaseline = 'top';
      g.fillText('\u{1F600}', 4, 4);
      const data = g.getImageData(0, 0, 64, 64).data;
      let coloured = 0;
      for (let i = 0; i < data.length; i += 4) {
        const [r, gr, b, a] = [data[i], data[i + 1], data[i + 2], data[i + 3]];
        if (a > 200 && Math.max(r, gr, b) - Math.min(r, gr, b) > 80) coloured += 1;
      }
      return { family, coloured };`;
    const { family, coloured } = await page(probe);
    assert.match(family, /Kova Emoji/);
    assert.ok(coloured > 100, `coloured pixels: ${coloured}`);
  });

  it('the screenshot settings speak of this system and list only real places of the tool', async () => {
    const roomId = 'room-svc-1';
    await openWindow(roomId);
    await shell.session.click(`${windowOf(roomId)} [data-testid="composer-screenshot"]`);
    const dialog = '[data-testid="screenshot-settings"]';
    await waitFor(() => has(dialog), 'the screenshot settings');
    await shell.session.click('[data-testid="screenshot-settings-detect"]');
    await waitFor(() => has('[data-testid="screenshot-settings-status"]'), 'the detection');
    const text = await page('return document.querySelector(args[0]).textContent;', [dialog]);
    assert.doesNotMatch(text, /Windows|macOS|螢幕錄製|屏幕录制|屏幕錄製/);
    assert.match(text, /PATH/);
    const shown = await page('return [...document.querySelectorAll(args[0])].map((e) => e.textContent);', [`${dialog} .font-mono`]);
    const usual = ['/usr/bin/flameshot', '/usr/local/bin/flameshot', '/snap/bin/flameshot', '/var/lib/flatpak/exports/bin/org.flameshot.Flameshot'];
    for (const path of shown) {
      assert.ok(usual.includes(path) || /\/\.local\/(bin|share\/flatpak)/.test(path) || existsSync(path), `a candidate that is no install place: ${path}`);
    }
    xdotool('key', 'Escape');
    await waitFor(async () => !(await has(dialog)), 'the settings closed');
  });

  it('the file dialog is named after the request and fits in the window, its buttons on screen', async () => {
    const roomId = 'room-svc-1';
    await openWindow(roomId);
    const before = new Set(windowsOf(shell.pid));
    await shell.session.click(`${windowOf(roomId)} [data-testid="composer-send-image"]`);
    const id = await waitFor(() => windowsOf(shell.pid).find((w) => !before.has(w)), 'the file dialog');
    await waitFor(() => describeWindow(id)?.viewable, 'the dialog shown');
    assert.equal(execFileSync('xdotool', ['getwindowname', id]).toString().trim(), '發送圖片');
    const dialog = describeWindow(id);
    const main = findWindow(shell.pid, 'KovaDesktop');
    assert.ok(dialog.width <= main.width && dialog.height <= main.height, `${dialog.width}x${dialog.height} in ${main.width}x${main.height}`);
    execFileSync('xdotool', ['windowactivate', '--sync', id, 'key', '--clearmodifiers', 'Escape']);
    await waitFor(() => !windowsOf(shell.pid).includes(id), 'the dialog closed');
    assert.doesNotMatch(shell.output, /Gtk-CRITICAL/);
  });

  it('the "+" panel is gone once the file dialog it opened is up', async () => {
    const roomId = 'room-svc-1';
    await openWindow(roomId);
    await shell.session.click(`${windowOf(roomId)} [data-testid="composer-more-attachments"]`);
    await waitFor(() => has('[data-testid="composer-attach-panel"]'), 'the "+" panel');
    const before = new Set(windowsOf(shell.pid));
    await shell.session.click('[data-testid="composer-attach-media"]');
    const id = await waitFor(() => windowsOf(shell.pid).find((w) => !before.has(w)), 'the file dialog');
    await waitFor(() => describeWindow(id)?.viewable, 'the dialog shown');
    assert.equal(await has('[data-testid="composer-attach-panel"]'), false, 'the panel closed behind the dialog');
    execFileSync('xdotool', ['windowactivate', '--sync', id, 'key', '--clearmodifiers', 'Escape']);
    await waitFor(() => !windowsOf(shell.pid).includes(id), 'the dialog closed');
    assert.equal(await has('[data-testid="composer-attach-panel"]'), false, 'the panel stays closed');
  });

  it("a sticker package's icon is a picture, not a plain square", async () => {
    const roomId = 'room-svc-1';
    await openWindow(roomId);
    const picker = `[data-picker-room="${roomId}"]`;
    await shell.session.click(`${windowOf(roomId)} [data-testid="composer-emoji-button"]`);
    await waitFor(() => has(`${picker} [data-package-id="pkg-cats"]`), 'the package tab');
    // On the pop-over layer, over the window and whatever lies beside it.
    assert.equal(await page(OWNS_ITS_CENTRE, [`${picker} [data-testid="composer-picker"]`]), true);
    await shell.session.click(`${picker} [data-package-id="pkg-cats"]`);
    await waitFor(() => has(`${picker} [data-testid="composer-sticker-download"]`), 'the download button');
    await shell.session.click(`${picker} [data-testid="composer-sticker-download"]`);
    const icon = `${picker} [data-package-id="pkg-cats"] img`;
    await waitFor(() => page('const i = document.querySelector(args[0]); return !!i && i.complete && i.naturalWidth > 0;', [icon]), 'the package icon');
    const { corner, colours } = await page(`
      const img = document.querySelector(args[0]);
      const canvas = document.createElement('canvas');
      canvas.width = canvas.height = 24;
      const g = canvas.getContext('2d');
      g.drawImage(img, 0, 0, 24, 24);
      const data = g.getImageData(0, 0, 24, 24).data;
      const seen = new Set();
      for (let i = 0; i < data.length; i += 4) if (data[i + 3] > 200) seen.add((data[i] >> 5) + ',' + (data[i + 1] >> 5) + ',' + (data[i + 2] >> 5));
      return { corner: data[3], colours: seen.size };`, [icon]);
    assert.equal(corner, 0, 'the corner is transparent');
    assert.ok(colours >= 2, `colours drawn: ${colours}`);
    xdotool('key', 'Escape');
  });

  it('texts come from the catalogue in the interface language', async () => {
    const roomId = 'room-svc-1';
    await openWindow(roomId);
    await shell.session.sendKeys(`${windowOf(roomId)} [data-testid="composer-input"]`, 'x');
    await waitFor(() => has(`${windowOf(roomId)} [data-testid="composer-send"]`), 'the send button');
    assert.equal((await page('return document.querySelector(args[0]).textContent;', [`${windowOf(roomId)} [data-testid="composer-send"]`])).trim(), '發送');
    assert.equal(await page('return document.querySelector(args[0]).getAttribute("aria-label");', [`${windowOf(roomId)} [data-testid="composer-send-image"]`]), '發送圖片');
  });

  it('every icon-only button has a name and shows a tooltip', async () => {
    const roomId = 'room-svc-1';
    await openWindow(roomId);
    const toggle = `${windowOf(roomId)} [data-testid="chat-window-panel-toggle"]`;
    if (!(await has('[data-testid="right-panel"]'))) await shell.session.click(toggle);
    await waitFor(() => has('[data-testid="right-panel"]'), 'the right panel');
    // Toasts of earlier steps go by themselves; their close button is the toast library's own.
    await waitFor(async () => !(await has('[data-sonner-toast]')), 'no toast');
    const unnamed = await page(`
      return [...document.querySelectorAll('button, [role="button"]')]
        .filter((b) => b.getClientRects().length && !b.textContent.trim())
        .filter((b) => !b.title.trim() || !(b.getAttribute('aria-label') ?? b.title).trim())
        .map((b) => b.outerHTML.slice(0, 160));`);
    assert.deepEqual(unnamed, []);
    // The engine draws the title as a tooltip when the pointer comes to rest on the button.
    const main = findWindow(shell.pid, 'KovaDesktop');
    xdotool('windowactivate', '--sync', main.id);
    xdotool('mousemove', '--window', main.id, 5, 5);
    await pointerAt(`${windowOf(roomId)} [data-testid="chat-window-layout-lock"]`);
    await waitFor(() => {
      const tree = execFileSync('xwininfo', ['-root', '-children'], { stdio: ['ignore', 'pipe', 'ignore'] }).toString();
      return tree.split('\n').some((line) => {
        const id = line.match(/^\s+(0x[0-9a-f]+) /)?.[1];
        if (!id) return false;
        const info = execFileSync('xwininfo', ['-id', id], { stdio: ['ignore', 'pipe', 'ignore'] }).toString();
        const type = execFileSync('xprop', ['-id', id, '_NET_WM_WINDOW_TYPE'], { stdio: ['ignore', 'pipe', 'ignore'] }).toString();
        return /IsViewable/.test(info) && /TOOLTIP/.test(type);
      });
    }, 'the tooltip on screen');
    await shell.session.click(toggle);
    await waitFor(async () => !(await has('[data-testid="right-panel"]')), 'the right panel closed');
  });

  describe('at the smallest window, in every interface language', () => {
    // Every element holding text directly: its text fits its box, and a label that should stay on one
    // line does. Answers what does not, with the sizes.
    const CLIPPED = `
      const found = [];
      if (!document.querySelector(args[0])) return ['nothing shown at ' + args[0]];
      for (const root of document.querySelectorAll(args[0])) {
        for (const el of root.querySelectorAll('*')) {
          const text = [...el.childNodes].filter((n) => n.nodeType === 3).map((n) => n.textContent.trim()).join('');
          if (!text || !el.getClientRects().length) continue;
          if (el.scrollWidth > el.clientWidth + 1 && getComputedStyle(el).display !== 'inline') found.push(text + ' ' + el.scrollWidth + '>' + el.clientWidth);
          if (el.matches(args[1])) {
            const range = document.createRange();
            range.selectNodeContents(el);
            const lines = new Set([...range.getClientRects()].map((r) => Math.round(r.top))).size;
            if (lines > 1) found.push(text + ' on ' + lines + ' lines');
          }
        }
        for (const select of root.querySelectorAll('select')) {
          const style = getComputedStyle(select);
          const g = document.createElement('canvas').getContext('2d');
          g.font = style.font;
          const widest = Math.max(...[...select.options].map((o) => g.measureText(o.text).width));
          const room = select.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
          if (widest > room) found.push('select ' + select.value + ' ' + Math.round(widest) + '>' + room);
        }
      }
      return found;`;
    // The page's font list, and whether a character whose Traditional, Simplified and Japanese forms all
    // differ (骨) comes out of it from the face `args[0]`: the same list with that face swapped for the
    // Japanese one (fontconfig's first choice for a Han character when no face is named) or the other
    // Chinese one draws it differently.
    const HAN_FACE = `
      const family = getComputedStyle(document.body).fontFamily;
      await document.fonts.load('48px ' + family, '骨');
      const draw = (font) => {
        const canvas = document.createElement('canvas');
        canvas.width = canvas.height = 64;
        const g = canvas.getContext('2d');
        g.font = '48px ' + font;
        g.textBaseline = 'top';
        g.fillText('骨', 4, 4);
        return canvas.toDataURL();
      };
      const drawn = draw(family);
      const swapped = (face) => draw(family.replace('"' + args[0] + '"', '"' + face + '"'));
      return { family, japanese: drawn === swapped('Noto Sans CJK JP'), otherChinese: drawn === swapped(args[1]) };`;
    const setLanguage = (language) =>
      page(`const select = document.querySelector('[data-testid="desktop-settings-modal"] select');
        select.value = args[0];
        select.dispatchEvent(new Event('change', { bubbles: true }));
        return true;`, [language]);

    before(async () => {
      const main = findWindow(shell.pid, 'KovaDesktop');
      xdotool('windowsize', '--sync', main.id, 892, 800);
      await waitFor(async () => (await page('return innerWidth;')) === 892, 'the smallest width');
    });

    const openSettings = async () => {
      if (await has('[data-testid="desktop-settings-modal"] select')) return;
      if (!(await has('[data-testid="desktop-settings-entry"]'))) {
        await shell.session.click('[data-testid="sidebar-team"]');
        await waitFor(() => has('[data-testid="desktop-settings-entry"]'), 'the drawer');
      }
      await shell.session.click('[data-testid="desktop-settings-entry"]');
      await waitFor(() => has('[data-testid="desktop-settings-modal"] select'), 'the settings dialog');
    };

    for (const [language, settingsTitle] of [['en', 'Quick settings'], ['zh-CN', '快速设置'], ['zh-TW', '快速設置']]) {
      it(`${language}: the room-list tabs and the settings show whole, Chinese in the language's own glyph forms`, async () => {
        await openSettings();
        await setLanguage(language);
        await waitFor(async () => (await page('return document.querySelector(args[0])?.textContent;', ['[data-testid="desktop-settings-modal"] h2'])) === settingsTitle, `the ${language} texts`);
        // The engine writes the dates of form fields in the document's language.
        assert.equal(await page('return document.documentElement.lang;'), language);
        // Chinese glyphs take the forms of the interface language (Traditional for English, the team's words).
        const face = language === 'zh-CN' ? 'Noto Sans CJK SC' : 'Noto Sans CJK TC';
        const han = await page(HAN_FACE, [face, language === 'zh-CN' ? 'Noto Sans CJK TC' : 'Noto Sans CJK SC']);
        assert.match(han.family, new RegExp(`^"Kova Emoji", .*"${face}"`));
        assert.doesNotMatch(han.family, new RegExp(`Noto Sans CJK (?!${face.slice(-2)})`));
        assert.deepEqual([han.japanese, han.otherChinese], [false, false], `骨 drawn with ${face}`);
        const tabs = await page(CLIPPED, ['[data-testid="room-list-tabs"]', '[role="tab"] span']);
        const settings = await page(CLIPPED, ['[data-testid="desktop-settings-modal"]', '.text-sm.font-medium']);
        assert.deepEqual([...tabs, ...settings], []);
      });
    }
  });
});
