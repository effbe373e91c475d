#include "framework/init_script.hpp"

#include "framework/answer_packing.hpp"
#include "framework/result.hpp"

namespace kova::framework::init_script {
namespace {

// The event handlers and the frozen page global, the same in both page interfaces.
constexpr std::string_view kHandlersPart = R"JS(  const deliverEvent = (event, payload) => {
    const byId = handlers.get(event);
    if (!byId) return;
    for (const [id, handler] of [...byId]) {
      try {
        handler({ event, id, payload });
      } catch (error) {
        console.error(error);
      }
    }
  };
  let nextHandler = 1;
  const addHandler = (event, handler) => {
    const id = nextHandler++;
    if (!handlers.has(event)) handlers.set(event, new Map());
    handlers.get(event).set(id, handler);
    return id;
  };
  const removeHandler = (event, id) => {
    const byId = handlers.get(event);
    if (byId) byId.delete(id);
  };
  Object.defineProperty(window, '__KOVA_INTERNALS__', {
    value: Object.freeze({ invoke, label, deliverEvent, addHandler, removeHandler }),
    configurable: false,
    enumerable: false,
    writable: false,
  });)JS";

// The answers of relayed calls, matched to their calls by id.
constexpr std::string_view kRelayedPart = R"JS(  document.addEventListener(__REPLY_EVENT__, (event) => {
    const { id, reply } = JSON.parse(event.detail);
    const call = relayed.get(id);
    if (!call) return;
    relayed.delete(id);
    const answer = JSON.parse(reply);
    if (answer.ok) call.resolve(answer.value);
    else call.reject(answer.error);
  });)JS";

// `__KEY__` and `__LABEL__` are replaced by JSON string literals. The key lives only in this
// closure; page code reaches the channel through window.__KOVA_INTERNALS__. The message fallback
// goes through the relay in the bridge world (below) by events on this document, which no
// other frame can dispatch or hear.
constexpr std::string_view kTemplate = R"JS((() => {
  if (window.__KOVA_INTERNALS__) return;
  const key = __KEY__;
  const label = __LABEL__;
  const handlers = new Map();
  const relayed = new Map();
  let nextRelayed = 1;
__RELAYED__
  const viaMessage = (command, args) =>
    new Promise((resolve, reject) => {
      const id = nextRelayed++;
      relayed.set(id, { resolve, reject });
      const detail = JSON.stringify({ id, command, args: JSON.stringify(args) });
      document.dispatchEvent(new CustomEvent(__REQUEST_EVENT__, { detail }));
    });
  // Large answers may come deflated (the header says so) when this page can inflate them.
  const headers = { 'Content-Type': 'application/json', 'Kova-Invoke-Key': key };
  if (typeof DecompressionStream === 'function') headers[__ACCEPT_PACKED__] = __PACKED_FORMAT__;
  const readAnswer = (response) => {
    const format = response.headers.get(__PACKED__);
    if (!format) return response.json();
    return new Response(response.body.pipeThrough(new DecompressionStream(format))).json();
  };
  // The body's length in UTF-8, as fetch() sends it (a lone surrogate goes as U+FFFD): the
  // shell stops reading there, since WebKit's body stream is slow to report its end. Counting
  // costs a tenth of encoding.
  const utf8Length = (text) => {
    let bytes = text.length;
    for (let i = 0; i < text.length; i++) {
      const unit = text.charCodeAt(i);
      if (unit < 0x80) continue;
      if (unit < 0x800) bytes += 1;
      else if (unit <= 0xdbff && unit >= 0xd800 && (text.charCodeAt(i + 1) & 0xfc00) === 0xdc00) {
        bytes += 2;
        i++;
      } else bytes += 2;
    }
    return bytes;
  };
  const viaScheme = async (command, args) => {
    let response;
    try {
      const body = JSON.stringify(args);
      response = await fetch('kova://localhost/__kova_ipc__/' + encodeURIComponent(command), {
        method: 'POST',
        headers: { ...headers, [__BODY_LENGTH__]: String(utf8Length(body)) },
        body,
      });
    } catch (_) {
      return viaMessage(command, args);
    }
    if (response.ok) return readAnswer(response);
    throw await response.text();
  };
  const invoke = (command, args = {}, options = {}) =>
    options.channel === 'message' ? viaMessage(command, args) : viaScheme(command, args);
__HANDLERS__
})();
)JS";

// A child webview's page has no command channel of the application: its calls travel through the relay
// alone, and the shell answers only the few a child page may make.
constexpr std::string_view kChildTemplate = R"JS((() => {
  if (window.__KOVA_INTERNALS__) return;
  const label = __LABEL__;
  const handlers = new Map();
  const relayed = new Map();
  let nextRelayed = 1;
__RELAYED__
  const invoke = (command, args = {}) =>
    new Promise((resolve, reject) => {
      const id = nextRelayed++;
      relayed.set(id, { resolve, reject });
      const detail = JSON.stringify({ id, command, args: JSON.stringify(args) });
      document.dispatchEvent(new CustomEvent(__REQUEST_EVENT__, { detail }));
    });
__HANDLERS__
})();
)JS";

// Runs in the bridge world of the same top frames: the only script that can reach the message
// handler, which is registered in that world alone. Frames of other origins have neither.
constexpr std::string_view kRelayTemplate = R"JS((() => {
  const key = __KEY__;
  document.addEventListener(__REQUEST_EVENT__, (event) => {
    const { id, command, args } = JSON.parse(event.detail);
    const answer = (reply) =>
      document.dispatchEvent(new CustomEvent(__REPLY_EVENT__, { detail: JSON.stringify({ id, reply }) }));
    window.webkit.messageHandlers.kovaIpc
      .postMessage({ command, key, args })
      .then(answer, (error) => answer(JSON.stringify({ ok: false, error: String(error) })));
  });
})();
)JS";

void replace(std::string& text, std::string_view placeholder, std::string_view value) {
    const std::string literal = Json(std::string(value)).dump();
    for (auto at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + literal.size()))
        text.replace(at, placeholder.size(), literal);
}

void insert(std::string& text, std::string_view placeholder, std::string_view part) {
    text.replace(text.find(placeholder), placeholder.size(), part);
}

// The shared parts go in first: they hold placeholders of their own.
void insert_parts(std::string& script) {
    insert(script, "__HANDLERS__", kHandlersPart);
    insert(script, "__RELAYED__", kRelayedPart);
}

void replace_events(std::string& script) {
    replace(script, "__REQUEST_EVENT__", kRequestEvent);
    replace(script, "__REPLY_EVENT__", kReplyEvent);
}

}  // namespace

std::string build(std::string_view invoke_key, std::string_view window_label) {
    std::string script(kTemplate);
    insert_parts(script);
    replace(script, "__KEY__", invoke_key);
    replace(script, "__ACCEPT_PACKED__", answer_packing::kAcceptHeader);
    replace(script, "__BODY_LENGTH__", kBodyLengthHeader);
    replace(script, "__PACKED__", answer_packing::kPackedHeader);
    replace(script, "__PACKED_FORMAT__", answer_packing::kFormat);
    replace(script, "__LABEL__", window_label);
    replace_events(script);
    return script;
}

std::string build_child(std::string_view window_label) {
    std::string script(kChildTemplate);
    insert_parts(script);
    replace(script, "__LABEL__", window_label);
    replace_events(script);
    return script;
}

std::string build_relay(std::string_view invoke_key) {
    std::string script(kRelayTemplate);
    replace(script, "__KEY__", invoke_key);
    replace_events(script);
    return script;
}

}  // namespace kova::framework::init_script
