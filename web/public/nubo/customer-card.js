// The demonstration customer card: the room's customer from the host's init answer, and a few calls back.
(function () {
  'use strict';
  var $ = function (id) {
    return document.getElementById(id);
  };
  var text = function (id, value) {
    $(id).textContent = value;
  };

  function render() {
    var opener = NuboJS.getOpener() || {};
    var profile = NuboJS.getProfile() || {};
    var config = NuboJS.getNuboConfig();
    var room = opener.roomInfo || {};
    var user = opener.userInfo || {};
    var name = user.nickName || room.roomName || '访客';
    text('avatar', name.charAt(0));
    text('name', name);
    text('badge', room.channel || '渠道未知');
    text('meta', '房间: ' + (opener.roomId || '-') + ' · 来源: ' + opener.openerSource);
    text('room', (room.roomName || '-') + ' / ' + (opener.roomId || '-'));
    text('business', (opener.businessObj && opener.businessObj.businessId) || '无业务绑定');
    text('account', profile.nickName + ' (' + profile.userType + ')');
    // The token itself is never shown.
    text('token', profile.authToken ? '********' : '无');
    var shown = Object.assign({}, profile);
    delete shown.authToken;
    text('raw', JSON.stringify({ profile: shown, config: config, opener: opener }, null, 2));
    text('pill', 'Nubo 就绪');
    $('pill').className = 'pill ready';
  }

  var dot = false;
  var unread = 0;
  $('close').addEventListener('click', function () {
    NuboJS.onCloseWindow(function (cancel) {
      if (!cancel) NuboJS.closeWindow();
    });
  });
  $('greet').addEventListener('click', function () {
    NuboJS.sendMessage({ text: '👋 欢迎体验 Nubo 集成！' }, 'Text');
  });
  $('dot').addEventListener('click', function () {
    dot = !dot;
    NuboJS.sendNuboState(dot);
    text('dot', dot ? '关闭小红点' : '开启小红点');
  });
  $('unread').addEventListener('click', function () {
    unread += 1;
    NuboJS.sendNuboStateNumber(unread);
  });
  $('devtools').addEventListener('click', function () {
    NuboJS.openDev();
  });

  NuboJS.init('nubo-customer-card').then(function (ok) {
    if (ok) return render();
    text('pill', '初始化失败');
    $('pill').className = 'pill failed';
  });
})();
