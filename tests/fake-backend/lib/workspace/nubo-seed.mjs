// The demo team's desktop mini-apps: one or more of every display type and placement, so each place that
// shows mini-apps has something to show, and each way of hosting one is reached. Where an app's page is:
//  - a bare path: a page the desktop packs itself (the demonstration customer card), shown in a frame of the
//    workspace's own origin that gets the host's API directly;
//  - "{backend}" + path: a page this backend serves (the customer card and the SDK playground), of another
//    origin than the workspace, so shown in a frame that talks through the message bridge;
//  - "{loopback}" + path: the same pages under the loopback name "localhost", which the desktop shows in a
//    native child webview of its own.
// The placeholders become this backend's address when the catalogue is asked for (the port is known then).
const APPS = [
  // Room placements (display type "room"), for service rooms.
  ['nubo-customer-card', 'customer-card', '客户名片', '目前房間的客戶', '/nubo/customer-card.html', 'room', 'Toolbar'],
  ['nubo-order-lookup', 'order-lookup', '訂單查詢', '依客戶查詢訂單', 'https://apps.kova.example/order-lookup', 'room', 'Toolbar'],
  ['nubo-sdk-playground', 'sdk-playground', 'SDK 示範', '逐一試用小程式 SDK 的呼叫', '{backend}/nubo/playground.html', 'room', 'ChatRoomHeader'],
  ['nubo-native-notes', 'native-notes', '原生視圖', '在原生子視圖中執行的 SDK 示範', '{loopback}/nubo/playground.html?panel=native', 'room', 'ChatRoomHeader'],
  ['nubo-ext-notes', 'ext-notes', '服務紀錄', '在更多選單中開啟', '{backend}/nubo/playground.html?panel=notes', 'room', 'ExtMenu'],
  ['nubo-embed-card', 'embed-card', '客戶速覽', '聊天室上方的嵌入面板', '{backend}/nubo/customer-card.html?embed=1', 'room', 'ObjectTitle'],
  ['nubo-message-tools', 'message-tools', '訊息工具', '從訊息選單開啟，帶著這則訊息', '{backend}/nubo/playground.html?panel=message', 'room', 'MessageMenu'],
  ['nubo-profile-card', 'profile-card', '客戶名片（側欄）', '客戶資料面板中的分頁', '{backend}/nubo/customer-card.html?profile=1', 'room', 'CustomerProfile'],
  // The sidebar's frame and the mini-app view's apps.
  ['nubo-workbench', 'workbench', '工作台', '側欄中的小程式', '{backend}/nubo/playground.html?panel=workbench', 'frame', null],
  ['nubo-main-dashboard', 'main-dashboard', '數據看板', '小程式頁面的預設應用', '{loopback}/nubo/playground.html?panel=dashboard', 'Embed', 'MainFrame'],
  ['nubo-quick-popup', 'quick-popup', '快捷彈窗', '彈出式小程式', '{backend}/nubo/playground.html?panel=popup', 'Popup', null],
];
// Apps that keep their close for themselves: closing their tab asks the page first (the playground asks the agent).
const KEEP_CLOSE = new Set(['nubo-sdk-playground']);

/** The address of a stored app's page, with this backend's address (`http://127.0.0.1:port`) put in. */
export function nuboPageAddress(endPointUrl, backendUrl) {
  if (!backendUrl) return endPointUrl;
  const loopback = new URL(backendUrl);
  loopback.hostname = 'localhost';
  return endPointUrl.replace(/^\{backend\}/, backendUrl).replace(/^\{loopback\}/, loopback.origin);
}

export function seedNuboApps(tenant, now) {
  const at = now - 86_400_000;
  for (const [id, name, displayName, description, endPointUrl, displayType, displayLocation] of APPS) {
    tenant.nuboApps[id] = {
      id, tenantId: tenant.id, name, displayName, description, endPointUrl, supportDevice: 'Desktop', displayType, displayLocation,
      roomType: displayType === 'room' ? ['Services'] : [], serviceNumberIds: [], extraId: '', extraKey: '', pictureId: '', pictureUrl: '',
      popupSize: displayType === 'Popup' ? { width: 480, height: 640 } : null, preventDefaultClose: KEEP_CLOSE.has(id), createTime: at, updateTime: at,
    };
  }
  // An app for phones only: never in the desktop's catalogue.
  tenant.nuboApps['nubo-mobile-only'] = { ...tenant.nuboApps['nubo-quick-popup'], id: 'nubo-mobile-only', name: 'mobile-only', displayName: '手機專用', supportDevice: 'Mobile' };
}
