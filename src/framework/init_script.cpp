#include "framework/init_script.hpp"

#include "framework/result.hpp"

namespace kova::framework::init_script {
namespace {

// `__KEY__` and `__LABEL__` are replaced by JSON string literals. The key lives only in this
// closure; page code reaches the channel through window.__KOVA_INTERNALS__.
constexpr std::string_view kTemplate = R"JS((() => {
  if (window.__KOVA_INTERNALS__) return;
  const key = __KEY__;
  const label = __LABEL__;
  const handlers = new Map();
  const viaMessage = (command, args) =>
    window.webkit.messageHandlers.kovaIpc
      .postMessage(JSON.stringify({ command, args, key }))
      .then((reply) => {
        const answer = JSON.parse(reply);
        if (answer.ok) return answer.value;
        throw answer.error;
      });
  const viaScheme = async (command, args) => {
    let response;
    try {
      response = await fetch('kova://localhost/__kova_ipc__/' + encodeURIComponent(command), {
        method: 'POST',
        headers: { 'Content-Type': 'application/json', 'Kova-Invoke-Key': key },
        body: JSON.stringify(args),
      });
    } catch (_) {
      return viaMessage(command, args);
    }
    if (response.ok) return response.json();
    throw await response.text();
  };
  const invoke = (command, args = {}, options = {}) =>
    options.channel === 'message' ? viaMessage(command, args) : viaScheme(command, args);
  const deliverEvent = (event, payload) => {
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
  });
})();
)JS";

void replace(std::string& text, std::string_view placeholder, const std::string& value) {
    auto at = text.find(placeholder);
    if (at != std::string::npos) text.replace(at, placeholder.size(), value);
}

}  // namespace

std::string build(std::string_view invoke_key, std::string_view window_label) {
    std::string script(kTemplate);
    replace(script, "__KEY__", Json(std::string(invoke_key)).dump());
    replace(script, "__LABEL__", Json(std::string(window_label)).dump());
    return script;
}

}  // namespace kova::framework::init_script
