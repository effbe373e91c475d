// A small W3C WebDriver client over fetch, enough to drive the shell through WebKitWebDriver.
export class WebDriverSession {
  constructor(base, id) {
    this.base = base;
    this.id = id;
  }

  static async create(base, capabilities) {
    const value = await command(base, 'POST', '/session', { capabilities: { alwaysMatch: capabilities } });
    return new WebDriverSession(base, value.sessionId);
  }

  request(method, path, body) {
    return command(this.base, method, `/session/${this.id}${path}`, body);
  }

  // Runs a function body in the current browsing context; `arguments` holds args.
  execute(script, args = []) {
    return this.request('POST', '/execute/sync', { script, args });
  }

  // Like execute, but the script ends by calling its last argument with the result.
  executeAsync(script, args = []) {
    return this.request('POST', '/execute/async', { script, args });
  }

  windowHandles() {
    return this.request('GET', '/window/handles');
  }

  switchToWindow(handle) {
    return this.request('POST', '/window', { handle });
  }

  // `index` selects a child frame of the current context; null goes back to the top frame.
  switchToFrame(index) {
    return this.request('POST', '/frame', { id: index });
  }

  // Runs `work` with the frame element matched by a CSS selector as the browsing context, then goes back
  // to the top frame whatever happened.
  async inFrame(selector, work) {
    const found = await this.request('POST', '/element', { using: 'css selector', value: selector });
    await this.request('POST', '/frame', { id: found });
    try {
      return await work();
    } finally {
      await this.switchToFrame(null);
    }
  }

  // Clicks the element matched by a CSS selector with real input events (a user gesture).
  async click(selector) {
    const found = await this.request('POST', '/element', { using: 'css selector', value: selector });
    const id = Object.values(found)[0];
    return this.request('POST', `/element/${id}/click`, {});
  }

  // Types into the element matched by a CSS selector with real key events; WebDriver's key codes
  // (\uE008 Shift, \uE007 Enter, \uE000 releases the modifiers) press keys. For a file input the
  // text is the path of the file to choose.
  async sendKeys(selector, text) {
    const found = await this.request('POST', '/element', { using: 'css selector', value: selector });
    const id = Object.values(found)[0];
    return this.request('POST', `/element/${id}/value`, { text });
  }

  setTimeouts(timeouts) {
    return this.request('POST', '/timeouts', timeouts);
  }

  close() {
    return command(this.base, 'DELETE', `/session/${this.id}`).catch(() => {});
  }
}

async function command(base, method, path, body) {
  const response = await fetch(base + path, {
    method,
    headers: body ? { 'Content-Type': 'application/json' } : {},
    body: body ? JSON.stringify(body) : undefined,
  });
  const data = await response.json();
  if (!response.ok || (data.value && data.value.error)) {
    const detail = data.value ? `${data.value.error}: ${data.value.message}` : response.statusText;
    throw new Error(`WebDriver ${method} ${path} failed: ${detail}`);
  }
  return data.value;
}
