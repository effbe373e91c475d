// NuboJS: what a mini-app page calls. It waits for the host's init answer and keeps it, answers the simple
// questions (profile, token, opener, item) from it, and turns every keyed host call into a promise that
// resolves (never rejects) with the host's answer.
(function () {
  'use strict';
  var NOT_INIT = { code: 'Nubo.NotInit' };
  var api = function () {
    return typeof window.KovaAPI === 'object' && window.KovaAPI ? window.KovaAPI : null;
  };
  var nested = function () {
    try {
      return window.parent !== window && window.parent.parent !== window.parent;
    } catch (e) {
      return true;
    }
  };
  var newKey = function () {
    return String(Math.floor(Math.random() * 16777216));
  };
  var resolved = function (value) {
    return Promise.resolve(value);
  };

  var NuboJS = {
    version: '1.0.18',
    kovaAPI: null,
    _initSuccessed: false,
    _iniData: null,
    onCloseWindow: function (cancel) {
      cancel(false);
    },
    onNuboEvent: function () {},
  };

  var ready = function () {
    return NuboJS._initSuccessed && !!NuboJS.kovaAPI;
  };
  var profile = function () {
    return NuboJS._iniData && NuboJS._iniData.data ? NuboJS._iniData.data : null;
  };
  // A call whose answer the host emits as the event <word><key>.
  var keyed = function (word, call) {
    if (!ready()) return resolved(NOT_INIT);
    var key = newKey();
    return new Promise(function (resolve) {
      NuboJS.kovaAPI.listenonce(word + key, function (_name, payload) {
        resolve(payload);
      });
      // The page's KovaAPI may lack the member (the injected bridge has fewer than the host): still an answer.
      try {
        call(NuboJS.kovaAPI, key);
      } catch (error) {
        resolve({ code: 'Nubo.RequestFailed', msg: (error && error.message) || String(error) });
      }
    });
  };
  var direct = function (call) {
    if (!ready()) return null;
    return Promise.resolve(call(NuboJS.kovaAPI)).catch(function (error) {
      return { code: 'Nubo.RequestFailed', msg: (error && error.message) || String(error) };
    });
  };

  NuboJS.hasLog = function () {
    return !!api() && !!NuboJS.kovaAPI && NuboJS.kovaAPI.isLog === true;
  };
  NuboJS.log = function (msg) {
    if (NuboJS.hasLog()) console.log('[NuboJS ]' + NuboJS.version + ' ' + msg);
  };
  NuboJS.init = function (nuboId) {
    var kova = api();
    if (!kova) return resolved(false);
    NuboJS.kovaAPI = kova;
    return new Promise(function (resolve) {
      kova.listenonce('initLApp', function (_name, payload) {
        NuboJS._iniData = payload;
        var okay = !!payload && payload.code === 'Nubo.OK';
        if (okay) NuboJS._initSuccessed = true;
        resolve(okay);
      });
      kova.init(nuboId);
    });
  };
  NuboJS.getAuthToken = function () {
    return ready() && profile() ? profile().authToken || null : null;
  };
  NuboJS.getNuboConfig = function () {
    return ready() ? NuboJS._iniData.nuboItem : null;
  };
  NuboJS.getOpener = function () {
    return ready() ? NuboJS._iniData.info : null;
  };
  NuboJS.getProfile = function () {
    return ready() ? profile() : null;
  };
  NuboJS.getClientType = function () {
    if (nested()) return 'iframe';
    if (ready()) return profile() ? profile().clientType : null;
    return api() ? 'client' : 'other';
  };
  NuboJS.sendMessage = function (msg, type) {
    return direct(function (k) {
      return k.sendMessage(msg, type);
    });
  };
  NuboJS.selectMessage = function (msg) {
    if (ready() && nested()) return null;
    return direct(function (k) {
      return k.selectMessage(msg);
    });
  };
  NuboJS.sendNuboState = function (state) {
    return direct(function (k) {
      return k.sendState(state);
    });
  };
  NuboJS.sendNuboStateNumber = function (number) {
    return direct(function (k) {
      return k.sendNumber(number);
    });
  };
  NuboJS.openWindow = function (args) {
    return direct(function (k) {
      return k.openWindow(args);
    });
  };
  NuboJS.closeWindow = function () {
    if (!ready()) return null;
    NuboJS.kovaAPI.closeNubo();
    return true;
  };
  NuboJS.openDev = function () {
    var kova = NuboJS.kovaAPI || api();
    return kova ? kova.openDevTools() : undefined;
  };
  var listened = function (event, call) {
    if (!ready()) return resolved(NOT_INIT);
    return new Promise(function (resolve) {
      NuboJS.kovaAPI.listenonce(event, function (_name, payload) {
        resolve(payload);
      });
      call(NuboJS.kovaAPI);
    });
  };
  NuboJS.getRoomStatus = function (roomId) {
    var id = roomId || '';
    return listened('getRoomStatus' + id, function (k) {
      k.getRoomStatus(id);
    });
  };
  NuboJS.getAvatar = function (openId, type) {
    var scope = type || '';
    return listened('getAvatar' + openId + scope, function (k) {
      k.getAvatar(openId, scope);
    });
  };
  NuboJS.getUser = function (openId, type) {
    var scope = type || '';
    return listened('getUser' + openId + scope, function (k) {
      k.getUser(openId, scope);
    });
  };
  NuboJS.getNuboItem = function (nuboKey) {
    return keyed('getNuboItem', function (k, key) {
      k.getNuboItem(nuboKey, key);
    });
  };
  NuboJS.scanCode = function () {
    return keyed('scanCode', function (k, key) {
      k.scanCode(key);
    });
  };
  NuboJS.getCurrentPosition = function () {
    return keyed('getCurrentPosition', function (k, key) {
      k.getCurrentPosition(key);
    });
  };
  NuboJS.shareMessage = function (message) {
    return keyed('shareMessage', function (k, key) {
      k.shareMessage(message, key);
    });
  };
  NuboJS.shareTargetPicker = function (templateObj, type) {
    return keyed('shareTargetPicker', function (k, key) {
      k.shareTargetPicker(templateObj, type, key);
    });
  };
  NuboJS.sendCmd = function (cmd) {
    return keyed('sendCmd', function (k, key) {
      k.sendCmd(cmd, key);
    });
  };
  NuboJS.startEvent = function (eventName) {
    return keyed('startEvent', function (k, key) {
      k.startEvent(eventName, key);
    });
  };
  NuboJS.stopEvent = function (eventName) {
    return keyed('stopEvent', function (k, key) {
      k.stopEvent(eventName, key);
    });
  };
  NuboJS.getAllRooms = function () {
    if (!ready()) return null;
    return keyed('getAllRooms', function (k, key) {
      k.getAllRooms(key);
    });
  };
  NuboJS.navigateToTab = function (mainNuboId, args) {
    if (ready()) NuboJS.kovaAPI.navigateToTab(mainNuboId, args === undefined ? null : args);
  };
  NuboJS.sendData = function (data) {
    if (ready() && typeof NuboJS.kovaAPI.sendData === 'function') NuboJS.kovaAPI.sendData(data);
  };
  NuboJS.getNative = function () {
    if (!ready()) return null;
    if (typeof NuboJS.kovaAPI.getNative !== 'function') {
      console.log('Not support getNative');
      return resolved(null);
    }
    return new Promise(function (resolve) {
      NuboJS.kovaAPI.listenonce('getNative', function (_name, payload) {
        resolve(payload);
      });
      NuboJS.kovaAPI.getNative();
    });
  };
  NuboJS.subscribeCurrentPosition = function () {
    return {
      subscribe: function (observer) {
        if (!ready()) {
          observer.next({ code: 'Nubo.NotInit' });
          observer.complete();
          return;
        }
        var key = newKey();
        NuboJS.kovaAPI.listen('CurrentPositionChanged' + key, function (_name, payload) {
          observer.next(payload);
        });
        NuboJS.kovaAPI.listen('CurrentPositionComplete' + key, function () {
          observer.complete();
        });
        NuboJS.kovaAPI.subscribeCurrentPosition(key);
      },
    };
  };
  var roomCall = function (word, member, id) {
    if (!ready()) return null;
    return keyed(word, function (k, key) {
      k[member](id, key);
    });
  };
  NuboJS.openChat = function (roomId) {
    return roomCall('openRoom', 'openRoom', roomId);
  };
  NuboJS.openUserChat = function (openId) {
    return roomCall('openUserRoom', 'openUserRoom', openId);
  };
  NuboJS.getUserRooms = function (openId) {
    return roomCall('getUserRooms', 'getUserRooms', openId);
  };
  NuboJS.openContactChat = function (serviceNumberId, openId) {
    if (!ready()) return null;
    NuboJS.kovaAPI.openContactChat(serviceNumberId, openId);
    return resolved({ code: 'Nubo.OK' });
  };
  NuboJS.openBossContactChat = function (openId) {
    if (!ready()) return null;
    NuboJS.kovaAPI.openContactChat(openId);
    return resolved({ code: 'Nubo.OK' });
  };

  // The host asks to close: the page may cancel, otherwise the mini-app closes.
  var kova = api();
  if (kova) {
    kova.removeAllListen();
    kova.listen('closeNubo', function () {
      NuboJS.onCloseWindow(function (cancel) {
        if (!cancel) kova.closeNubo();
      });
    });
    kova.listen('nuboEvent', function (_name, payload) {
      NuboJS.log('nuboEvent ' + JSON.stringify(payload));
      NuboJS.onNuboEvent(payload);
    });
  }
  window.NuboJS = NuboJS;
})();
