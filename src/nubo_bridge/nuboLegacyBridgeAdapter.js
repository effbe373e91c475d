// KovaAPI for mini-app pages: requests go to the host (the main window), answers come back by
// callback id. A page inside a frame talks to its parent window with postMessage; a top-level
// page (a child web view) talks to the main window over the shell's event channel.
// Injected at document start into every frame; plain ASCII, no modules, no build step.
(function () {
  'use strict';
  try {
    if (typeof window === 'undefined' || window.KovaAPI) return;

    var MARK = '__kovaNuboBridge';
    var REQUEST_EVENT = 'nubo-bridge-request';
    var RESPONSE_EVENT = 'nubo-bridge-response';
    // Every request settles: a host that never answers must not leave the mini-app waiting forever.
    var REQUEST_TIME_LIMIT_MS = 5 * 60 * 1000;

    var listeners = new Map();
    var pending = new Map();
    var seq = 0;
    var parentWindow = null;
    try {
      parentWindow = window.parent;
    } catch (ignored) {
      parentWindow = null;
    }
    var isParentTransport =
      !!parentWindow && parentWindow !== window && typeof parentWindow.postMessage === 'function';
    var stopNative = null;
    var nativeReady = false;
    var nativeSetup = null;
    var nativeInternals = null;

    function isBridgeMessage(data) {
      return !!data && typeof data === 'object' && data[MARK] === true;
    }

    function emit(eventName, payload) {
      var entries = listeners.get(eventName);
      if (!entries) return;
      var snapshot = entries.slice();
      for (var i = 0; i < snapshot.length; i += 1) {
        var entry = snapshot[i];
        if (entry.once) {
          var at = entries.indexOf(entry);
          if (at >= 0) entries.splice(at, 1);
        }
        try {
          entry.handler(undefined, payload);
        } catch (ignored) {
          // one failing handler never stops the others
        }
      }
      if (entries.length === 0 && listeners.get(eventName) === entries) listeners.delete(eventName);
    }

    function addListener(eventName, handler, once) {
      if (typeof handler !== 'function') return;
      var entries = listeners.get(eventName);
      if (!entries) {
        entries = [];
        listeners.set(eventName, entries);
      }
      entries.push({ handler: handler, once: once });
    }

    function rejectAllPending() {
      var waiting = Array.from(pending.values());
      pending.clear();
      for (var i = 0; i < waiting.length; i += 1) {
        clearTimeout(waiting[i].timer);
        waiting[i].reject(new Error('Nubo.BridgeDestroyed'));
      }
    }

    function handleMessage(data) {
      if (!isBridgeMessage(data)) return;
      if (data.type === 'response') {
        var entry = pending.get(data.callbackId);
        if (!entry) return;
        pending.delete(data.callbackId);
        clearTimeout(entry.timer);
        entry.resolve(data.response);
      } else if (data.type === 'event') {
        if (typeof data.eventName === 'string' && data.eventName) emit(data.eventName, data.payload);
      } else if (data.type === 'destroy') {
        rejectAllPending();
        listeners.clear();
      }
    }

    // Answers in a frame come only from the window that holds the frame.
    function onWindowMessage(event) {
      if (!isParentTransport || event.source !== parentWindow) return;
      handleMessage(event.data);
    }

    function newCallbackId(method, given) {
      if (given !== undefined && given !== null && given !== '') return given;
      seq += 1;
      return (method ? String(method) : 'nubo') + '-' + Date.now() + '-' + seq;
    }

    function requestMessage(callbackId, method, params) {
      var message = {};
      message[MARK] = true;
      message.type = 'request';
      message.callbackId = callbackId;
      message.method = method;
      if (params !== undefined) message.params = params;
      return message;
    }

    // Enters the request in pending and sends it; the promise settles with the answer, the time
    // limit, a destroy, or a failure to send.
    function track(callbackId, send) {
      return new Promise(function (resolve, reject) {
        if (pending.has(callbackId)) {
          reject(new Error('duplicate callbackId ' + callbackId));
          return;
        }
        var timer = setTimeout(function () {
          if (pending.get(callbackId) !== entry) return;
          pending.delete(callbackId);
          reject(new Error('request ' + callbackId + ' timed out'));
        }, REQUEST_TIME_LIMIT_MS);
        var entry = { resolve: resolve, reject: reject, timer: timer };
        pending.set(callbackId, entry);
        try {
          var sent = send();
          if (sent && typeof sent.then === 'function') {
            sent.then(undefined, function (error) {
              if (pending.get(callbackId) !== entry) return;
              pending.delete(callbackId);
              clearTimeout(timer);
              reject(error);
            });
          }
        } catch (error) {
          pending.delete(callbackId);
          clearTimeout(timer);
          reject(error);
        }
      });
    }

    function unavailable(msg) {
      return Promise.resolve({ code: 'Nubo.BridgeUnavailable', msg: msg });
    }

    function shellInternals() {
      var internals = window.__KOVA_INTERNALS__;
      return internals && typeof internals === 'object' ? internals : null;
    }

    function listenNative(internals) {
      if (typeof internals.addHandler !== 'function' || typeof internals.invoke !== 'function') {
        return Promise.reject(new Error('event API unavailable'));
      }
      var id = internals.addHandler(RESPONSE_EVENT, function (event) {
        handleMessage(event ? event.payload : undefined);
      });
      return Promise.resolve(internals.invoke('plugin:event|listen', { event: RESPONSE_EVENT, handler: id })).then(
        function () {
          return function () {
            internals.removeHandler(RESPONSE_EVENT, id);
            return internals.invoke('plugin:event|unlisten', { event: RESPONSE_EVENT, eventId: id });
          };
        },
        function (error) {
          internals.removeHandler(RESPONSE_EVENT, id);
          throw error;
        },
      );
    }

    function ensureNative() {
      var internals = shellInternals();
      if (!internals) return Promise.resolve(false);
      if (nativeReady) return Promise.resolve(true);
      if (nativeSetup) return nativeSetup;
      nativeSetup = listenNative(internals)
        .then(
          function (stop) {
            stopNative = stop;
            nativeReady = true;
            nativeInternals = internals;
            return true;
          },
          function () {
            return false;
          },
        )
        .then(function (ready) {
          nativeSetup = null;
          return ready;
        });
      return nativeSetup;
    }

    function request(method, params, callbackId) {
      if (isParentTransport || window !== window.top) {
        if (!parentWindow || parentWindow === window || typeof parentWindow.postMessage !== 'function') {
          return unavailable('parent window unavailable');
        }
        var frameId = newCallbackId(method, callbackId);
        return track(frameId, function () {
          parentWindow.postMessage(requestMessage(frameId, method, params), '*');
        });
      }
      return ensureNative().then(function (ready) {
        if (!ready) return unavailable('native bridge unavailable');
        if (!nativeInternals || typeof nativeInternals.invoke !== 'function') {
          return unavailable('native invoke unavailable');
        }
        var eventId = newCallbackId(method, callbackId);
        return track(eventId, function () {
          return nativeInternals.invoke('plugin:event|emit_to', {
            target: 'main',
            event: REQUEST_EVENT,
            payload: requestMessage(eventId, method, params),
          });
        });
      });
    }

    function messageOf(error, fallback) {
      if (typeof error === 'string' && error) return error;
      if (error && typeof error.message === 'string' && error.message) return error.message;
      return fallback;
    }

    function failed(error, fallback) {
      return { code: 'Nubo.RequestFailed', msg: messageOf(error, fallback) };
    }

    function ask(method, params, fallback, callbackId) {
      return request(method, params, callbackId).then(undefined, function (error) {
        return failed(error, fallback);
      });
    }

    function tell(method, params, eventName, fallback, callbackId) {
      ask(method, params, fallback, callbackId).then(function (answer) {
        emit(eventName, answer);
      });
    }

    function text(value) {
      return value === undefined || value === null ? '' : String(value);
    }

    function orEmpty(value) {
      return value === undefined || value === null ? '' : value;
    }

    var api = {
      listen: function (eventName, handler) {
        addListener(eventName, handler, false);
      },
      listenonce: function (eventName, handler) {
        addListener(eventName, handler, true);
      },
      removeAllListen: function () {
        listeners.clear();
      },
      request: request,
      destroy: function () {
        window.removeEventListener('message', onWindowMessage);
        if (stopNative) {
          try {
            Promise.resolve(stopNative()).then(undefined, function () {});
          } catch (ignored) {
            // stopping is best effort
          }
        }
        stopNative = null;
        nativeReady = false;
        nativeInternals = null;
        rejectAllPending();
        listeners.clear();
      },
      init: function (payload) {
        request('init', payload).then(
          function (answer) {
            emit('initLApp', answer);
          },
          function (error) {
            emit('initLApp', { code: 'Nubo.InitFailed', msg: messageOf(error, 'init request failed') });
          },
        );
      },
      getNuboItem: function (nuboId, callbackId) {
        tell('getNuboItem', { nuboId: nuboId }, 'getNuboItem' + text(callbackId), 'getNuboItem request failed', callbackId);
      },
      getAvatar: function (openId, scopeId) {
        var params = { openId: openId, scopeId: orEmpty(scopeId) };
        tell('getAvatar', params, 'getAvatar' + text(openId) + text(scopeId), 'getAvatar request failed');
      },
      getUser: function (openId, scopeId) {
        var params = { openId: openId, scopeId: orEmpty(scopeId) };
        tell('getUser', params, 'getUser' + text(openId) + text(scopeId), 'getUser request failed');
      },
      changeNuboTitle: function (title) {
        return ask('changeNuboTitle', { title: title }, 'changeNuboTitle request failed');
      },
      changeNuboTilte: function (title) {
        return ask('changeNuboTilte', { title: title }, 'changeNuboTilte request failed');
      },
      sendMessage: function (msg, type) {
        return ask('sendMessage', { msg: msg, type: type }, 'sendMessage request failed');
      },
      selectMessage: function (msg) {
        return ask('selectMessage', { msg: msg }, 'selectMessage request failed');
      },
      sendState: function (value) {
        return ask('sendNuboState', { value: value }, 'sendNuboState request failed');
      },
      sendNumber: function (value) {
        return ask('sendNuboStateNumber', { value: value }, 'sendNuboStateNumber request failed');
      },
      getRoomStatus: function (roomId) {
        tell('getRoomStatus', { roomId: orEmpty(roomId) }, 'getRoomStatus' + text(roomId), 'getRoomStatus request failed');
      },
      scanCode: function (callbackId) {
        tell('scanCode', {}, 'scanCode' + text(callbackId), 'scanCode request failed', callbackId);
      },
      getCurrentPosition: function (callbackId) {
        tell('getCurrentPosition', {}, 'getCurrentPosition' + text(callbackId), 'getCurrentPosition request failed', callbackId);
      },
      openWindow: function (params) {
        return ask('openWindow', params, 'openWindow request failed');
      },
      shareTargetPicker: function (templateObj, options, callbackId) {
        var params = { templateObj: templateObj, options: options };
        tell('shareTargetPicker', params, 'shareTargetPicker' + text(callbackId), 'shareTargetPicker request failed', callbackId);
      },
      shareMessage: function (payload, callbackId) {
        tell('shareMessage', { payload: payload }, 'shareMessage' + text(callbackId), 'shareMessage request failed', callbackId);
      },
      openRoom: function (roomId, callbackId) {
        tell('openRoom', { roomId: roomId }, 'openRoom' + text(callbackId), 'openRoom request failed', callbackId);
      },
      openUserRoom: function (openId, callbackId) {
        tell('openUserRoom', { openId: openId }, 'openUserRoom' + text(callbackId), 'openUserRoom request failed', callbackId);
      },
      getUserRooms: function (openId, callbackId) {
        tell('getUserRooms', { openId: openId }, 'getUserRooms' + text(callbackId), 'getUserRooms request failed', callbackId);
      },
      openContactChat: function (serviceNumberId, openId) {
        if (openId === undefined || openId === null || String(openId).trim() === '') {
          return ask('openBossContactChat', { openId: serviceNumberId }, 'openBossContactChat request failed');
        }
        return ask('openContactChat', { serviceNumberId: serviceNumberId, openId: openId }, 'openContactChat request failed');
      },
      closeNubo: function () {
        return request('closeNubo');
      },
      openDevTools: function () {
        return request('openDevTools').then(undefined, function () {
          return { code: 'Nubo.NotSupport' };
        });
      },
    };

    window.addEventListener('message', onWindowMessage);
    window.KovaAPI = api;
  } catch (ignored) {
    // a page where the bridge cannot be set up simply has no KovaAPI
  }
})();
