// The SDK playground: each button makes one call of NuboJS (or, where the SDK has no member, of the page's
// KovaAPI) and shows the host's answer. Asked to close, it asks the agent first.
(function () {
  'use strict';
  var $ = function (id) {
    return document.getElementById(id);
  };
  var show = function (label, answer) {
    $('result').textContent = label + '\n' + JSON.stringify(answer, null, 2);
  };
  var run = function (id, label, call) {
    $(id).addEventListener('click', function () {
      Promise.resolve(call()).then(function (answer) {
        show(label, answer);
      });
    });
  };
  var opener = function () {
    return NuboJS.getOpener() || {};
  };
  var customer = function () {
    return (opener().userInfo || {}).openId || '';
  };

  var dot = false;
  var unread = 0;
  run('status', 'getRoomStatus', function () {
    return NuboJS.getRoomStatus(opener().roomId || '');
  });
  run('user', 'getUser', function () {
    return NuboJS.getUser(customer());
  });
  run('avatar', 'getAvatar', function () {
    return NuboJS.getAvatar(customer());
  });
  run('item', 'getNuboItem', function () {
    return NuboJS.getNuboItem('nubo.velcard.main');
  });
  run('send', 'sendMessage', function () {
    return NuboJS.sendMessage('來自 SDK 示範的訊息', 'Text');
  });
  // The SDK names no room; a page that asks the host directly for another room is refused.
  run('send-other', 'sendMessage (other room)', function () {
    return NuboJS.kovaAPI ? NuboJS.kovaAPI.request('sendMessage', { msg: '不該送達的訊息', roomId: $('room').value }) : null;
  });
  run('rename', 'changeNuboTitle', function () {
    return NuboJS.kovaAPI ? NuboJS.kovaAPI.changeNuboTitle('SDK 示範（已改名）') : null;
  });
  run('unread', 'sendNuboStateNumber', function () {
    unread += 1;
    return NuboJS.sendNuboStateNumber(unread);
  });
  run('dot', 'sendNuboState', function () {
    dot = !dot;
    $('dot').textContent = dot ? '關閉小紅點' : '開啟小紅點';
    return NuboJS.sendNuboState(dot);
  });
  run('open-room', 'openChat', function () {
    return NuboJS.openChat($('room').value);
  });

  // Closing, whether the host asks or the page's own button, waits for the agent's answer.
  var pending = null;
  NuboJS.onCloseWindow = function (decide) {
    pending = decide;
    $('ask').className = 'shown';
  };
  var answer = function (cancel) {
    $('ask').className = '';
    var decide = pending;
    pending = null;
    if (decide) decide(cancel);
  };
  $('ask-close').addEventListener('click', function () {
    answer(false);
  });
  $('ask-stay').addEventListener('click', function () {
    answer(true);
  });
  $('close').addEventListener('click', function () {
    NuboJS.onCloseWindow(function (cancel) {
      if (!cancel) NuboJS.closeWindow();
    });
  });

  NuboJS.init('nubo-sdk-playground').then(function (ok) {
    if (!ok) {
      $('pill').textContent = '初始化失敗';
      $('pill').className = 'pill failed';
      return;
    }
    var info = opener();
    var room = info.roomInfo || {};
    $('meta').textContent = (info.openerScene === 'Room' ? '房間: ' + (room.roomName || '-') + ' (' + info.roomId + ')' : '來源: 應用列表') + ' · ' + info.openerSource;
    // Opened from a message's menu, the opener carries that message (its text when it is a text).
    if (info.openerSource === 'message') {
      $('message').textContent = '訊息: ' + (info.msg !== undefined ? info.msg : '#' + info.msgId);
      $('message').hidden = false;
    }
    $('pill').textContent = 'Nubo 就緒';
    $('pill').className = 'pill ready';
  });
})();
