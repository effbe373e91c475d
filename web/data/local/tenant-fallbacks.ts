// What the team administration calls answer when no backend stands behind them (data modes other than real).

type Args = unknown[];
type Answer = (args: Args) => unknown;

const requestField = (args: Args, key: string): unknown => {
  const first = args[0];
  return first && typeof first === 'object' ? (first as Record<string, unknown>)[key] : undefined;
};

const refused = (msg: string) => () => ({ success: false, msg, data: false });
const constant = (value: unknown) => () => (typeof value === 'object' && value !== null ? structuredClone(value) : value);
const failing = (text: string) => () => {
  throw new Error(text);
};

const FALSE_CALLS = [
  'bindLineLoginChannel', 'unbindLineLoginChannel', 'bindLineChannel', 'unbindLineChannel', 'bindFacebookChannel', 'unbindFacebookChannel',
  'bindInstagramChannel', 'unbindInstagramChannel', 'deleteBroadcast', 'saveServiceNumberConfig', 'saveServiceNumberWebchat', 'saveServiceNumberRobot',
  'saveRobotServicePromptConfig', 'setRobotServiceWebSite', 'deleteRobotServiceWebSite', 'setRobotServicePlainText', 'deleteRobotServicePlainText',
  'setRobotServiceYoutubeLink', 'deleteRobotServiceYoutubeLink', 'uploadRobotServiceAttachment', 'deleteRobotServiceFile', 'updateMyRobot', 'deleteMyRobot',
];

const FAILING: Record<string, string> = {
  createMetaOAuthSession: '目前資料源不支援 Meta 授權',
  pollMetaOAuthSession: '目前資料源不支援 Meta 授權查詢',
  createInvitation: '目前資料源不支援邀請碼寫側',
  createShortLink: '目前資料源不支援短連結寫側',
  joinTenantByInvitationCode: '目前資料源不支援邀請碼加入',
  createBroadcast: '目前資料模式未接入群發建立',
  updateBroadcast: '目前資料模式未接入群發更新',
  updateServiceNumberProfile: '目前資料源不支援服務號資料寫側',
  setServiceNumberAvatar: '目前資料源不支援服務號頭圖寫側',
  createRobotOrder: '目前資料源不支援購買機器人',
  createQuotaOrder: '目前資料源不支援建立配額訂單',
  payRobotOrder: '目前資料源不支援支付訂單',
  payQuotaOrder: '目前資料源不支援支付配額訂單',
  cancelTenantRetentionAddonOrder: '目前資料源不支援取消保留天數加購訂單',
};

const channels = (keys: string[]) => Object.fromEntries(keys.map((k) => [k, null]));

export const NO_BACKEND_ANSWERS: Record<string, Answer> = {
  ...Object.fromEntries(FALSE_CALLS.map((name) => [name, constant(false)])),
  ...Object.fromEntries(['enableInboundReason', 'disableInboundReason', 'deleteInboundReason'].map((name) => [name, constant(true)])),
  ...Object.fromEntries(
    ['getBroadcast', 'getServiceNumberConfig', 'getServiceNumberWebchat', 'getServiceNumberWebchatTheme', 'getServiceNumberRobot'].map((name) => [name, constant(undefined)]),
  ),
  downloadRobotServiceAttachment: constant(null),
  listServiceNumberWebchatThemes: constant([]),
  getTenantQuotaPlanChargeRuleList: constant([]),
  myRobotActiveByRobotId: constant({}),
  getRobotOrderStatus: constant({}),
  getRobotServicePromptConfig: constant({}),
  addRoomMembers: refused('目前資料源不支援聊天室成員寫側'),
  deleteRoomMembers: refused('目前資料源不支援聊天室成員寫側'),
  deleteMembers: refused('目前資料源不支援服務號成員寫側'),
  bindAssistantToRoom: refused('目前資料源不支援聊天室助手寫側'),
  unbindAssistantFromRoom: refused('目前資料源不支援聊天室助手寫側'),
  setMemberPrivilege: refused('目前資料源不支援成員權限寫側'),
  authorizePoint: constant({ success: false, data: false }),
  unauthorizePoint: constant({ success: false, data: false }),
  getPersonalTenantChannelList: constant(channels(['line', 'lineLogin', 'facebook', 'instagram'])),
  getPersonalChannelStates: constant(channels(['lineLogin', 'line', 'facebook', 'instagram'])),
  listBroadcasts: (args) => ({ items: [], totalCount: 0, count: 0, hasNextPage: false, pageIndex: requestField(args, 'pageIndex') ?? 0, refreshTime: 0 }),
  listMyRobots: constant({ items: [], totalCount: 0, count: 0, hasNextPage: false }),
  listPricingPackagesByCode: constant({ items: [] }),
  getTenantOrderList: constant({ items: [] }),
  getCurrentKovaPoint: constant({ currentKovaPoint: 0 }),
  getTenantQuotaUsageDetail: constant({
    riskSummary: { overLimitCount: 0, highUsageCount: 0, lowBalanceAlert: false },
    usageSummary: { quotaItemCount: 0, overLimitCount: 0, deviationCount: 0 },
    items: [],
  }),
  getTenantRetentionAddonCurrent: (args) => ({
    tenantId: requestField(args, 'tenantId'),
    quotaCode: requestField(args, 'quotaCode'),
    active: null,
    pending: null,
    unpaidOrder: null,
  }),
  getPointAuthItem: constant({ authorized: false }),
  getPointAuditList: (args) => ({ hasNextPage: false, pageIndex: requestField(args, 'pageIndex') ?? 0, totalCount: 0, currentMonthDeductPointCount: 0, items: [] }),
  getRobotServiceAssets: constant({ files: [], webSites: [], youtubeContents: [], plainTextContents: [], usedBytes: 0 }),
  getRobotServiceAttachmentProgress: (args) => ({ taskId: requestField(args, 'taskId'), completed: true, progress: 100 }),
  ...Object.fromEntries(Object.entries(FAILING).map(([name, text]) => [name, failing(text)])),
};
