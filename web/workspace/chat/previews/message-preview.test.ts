import { describe, expect, it } from 'vitest';
import { createTranslationInstance, type AppLanguage } from '@/i18n';
import type { MessageTextContext, Translate } from './context';
import { eventDefaultText } from './event-texts';
import { formatMessagePreview } from './message-preview';
import { replaceMemberIds } from './member-ids';
import { localizeSystemText } from './system-text';

const chatT = (language: AppLanguage): Translate => createTranslationInstance(language).getFixedT(null, 'chat') as Translate;
const zhTW = chatT('zh-TW');
const en = chatT('en');
const json = (value: unknown) => JSON.stringify(value);

const members: MessageTextContext['memberInfoMap'] = {
  Assst_bot9: { name: '小幫手', type: 'assistant' },
  'u-1': { name: '王小明' },
  'a.b': { name: '點點' },
};

describe('formatMessagePreview', () => {
  it.each<[string, string, MessageTextContext]>([
    ['[文件] 報價單.pdf', '📎報價單.pdf', {}],
    ['[文件]', '[檔案]', {}],
    ['[文件]   ', '[檔案]', {}],
    ['[视频]', '[視頻]', { t: zhTW }],
    ['[图片]', '[Image]', { t: en }],
    ['AgentStart', '客服開始服務', {}],
    ['RobotStop', 'Robot ended the service', { t: en }],
    // Only the event table's names are events: a customer's word keeps its text.
    ['Hello', 'Hello', { t: zhTW }],
    ['MessageRetractX', 'MessageRetractX', {}],
    ['請找 Asst_bot9 協助', '請找 小幫手 協助', { memberInfoMap: members }],
    ['u-1 已加入', '王小明 已加入', { memberInfoMap: members }],
    // Whole tokens only, keys taken literally.
    ['u-10 與 xu-1 與 aXb', 'u-10 與 xu-1 與 aXb', { memberInfoMap: members }],
    ['a.b 說好', '點點 說好', { memberInfoMap: members }],
    ['', '暂无消息', {}],
    ['  ', '暫無消息', { t: zhTW }],
  ])('plain %j → %j', (lastMessage, expected, context) => {
    expect(formatMessagePreview({ lastMessage }, context)).toBe(expected);
  });

  it.each<[string, unknown, string]>([
    ['file with a size', { type: 'file', content: { fileName: '報價單.pdf', fileSize: 2048 } }, '📎報價單.pdf 2.0K'],
    ['file with a text size', { type: 'file', content: json({ name: 'a.zip', size: '3145728' }) }, '📎a.zip 3.0M'],
    ['file with a negative size', { type: 'file', content: { fileName: 'b.txt', fileSize: -1 } }, '📎b.txt'],
    ['file without a name', { type: 'file', content: {} }, '[檔案]'],
    ['small file', { type: 'file', content: { fileName: 'c', fileSize: 12 } }, '📎c 12B'],
    ['text', { type: 'text', text: '你好' }, '你好'],
    ['text in content', { type: 'TEXT ', content: json({ text: '內層' }) }, '內層'],
    ['text without any', { type: 'text', content: '{}' }, '未知消息'],
    ['image', { type: 'image' }, '[圖片]'],
    ['voice', { type: 'voice' }, '[錄音]'],
    ['audio', { type: 'audio' }, '[語音]'],
    ['action', { type: 'action' }, '[操作]'],
    ['at', { type: 'at' }, '[提及]'],
    ['json postback', { type: 'json', content: { postback: { displayText: '我要預約' } } }, '我要預約'],
    ['json bare', { type: 'json' }, '[JSON]'],
    ['sticker by package', { type: 'other', content: { packageId: 'p1', stickerId: 's1' } }, '[貼圖]'],
    ['template', { type: 'template' }, '[卡片]'],
    ['location', { type: 'location' }, '[位置]'],
    ['media by mime', { type: 'upload', content: { mimeType: 'video/mp4', url: 'https://x/y' } }, '[影片]'],
    ['media by extension with query', { type: 'upload', content: { url: 'https://x/p.JPG?x=1.pdf#a' } }, '[圖片]'],
    ['media file', { type: 'upload', content: { fileName: 'a.docx', fileSize: 1536 } }, '📎a.docx 1.5K'],
    ['nothing usable', { type: 'weird', content: '[]' }, '未知消息'],
    ['event by name', { type: 'event', eventName: 'AgentStop' }, '客服結束服務'],
    ['event unknown', { type: 'event', eventName: 'Whatever' }, '系統消息'],
    ['event in content', { type: 'event', content: json({ eventName: 'RobotActive' }) }, '機器人開始服務'],
    ['retract by me', { type: 'event', eventName: 'MessageRetract', senderId: 'me-1' }, '我:已收回訊息'],
    ['retract by another', { type: 'event', eventName: 'MessageRetract', retractorName: '阿華' }, '阿華:已收回訊息'],
    ['retract by nobody', { type: 'event', eventName: 'MessageRetract' }, '已收回訊息'],
    ['member add by ids', { type: 'event', content: { memberIds: ['Asst_bot9'], operatorId: 'u-1' } }, '王小明邀請小幫手加入聊天'],
  ])('JSON %s', (_, message, expected) => {
    expect(formatMessagePreview({ lastMessage: json(message) }, { currentUserId: 'me-1', memberInfoMap: members })).toBe(expected);
  });

  it.each<[Parameters<typeof formatMessagePreview>[0], MessageTextContext, string]>([
    [{ lastMessage: '好的', messageSource: 'secretary', secretaryName: '秘書甲' }, {}, '秘書甲: 好的'],
    [{ lastMessage: '好的', messageSource: 'secretary' }, {}, '好的'],
    [{ lastMessage: '好的', messageSource: 'me' }, {}, '我: 好的'],
    [{ lastMessage: '好的', messageSource: 'me' }, { t: zhTW }, '我: 好的'],
    [{ lastMessage: 'OK', messageSource: 'me' }, { t: en }, 'Me: OK'],
    [{ lastMessage: json({ type: 'text', text: 'hi', senderId: 'me-1' }) }, { includeSenderPrefix: true, currentUserId: 'me-1', t: en }, 'Me: hi'],
    [{ lastMessage: json({ type: 'text', text: 'hi', senderId: 'me-1' }) }, { includeSenderPrefix: true, currentUserId: 'me-1' }, '我: hi'],
    [{ lastMessage: json({ type: 'text', text: 'hi', sender: { name: '小李' } }) }, { includeSenderPrefix: true }, '小李: hi'],
    [{ lastMessage: 'plain' }, { includeSenderPrefix: true }, 'plain'],
  ])('prefix %#', (room, context, expected) => {
    expect(formatMessagePreview(room, context)).toBe(expected);
  });
});

describe('localizeSystemText', () => {
  it.each<[string, string, Translate]>([
    ['機器人結束服務 服務時長 05:12', 'Robot ended the service Duration 05:12', en],
    ['机器人结束服务  服务时长  1:02:03', 'Robot ended the service Duration 1:02:03', en],
    ['客服開始服務', 'Agent started the service', en],
    ['客服開始服務', '客服開始服務', zhTW],
    ['服務超時 結束服務', 'Service timed out and ended', en],
    ['開始服務', '開始服務', en],
    ['阿明已強制接手服務', '阿明 took over the service', en],
    ['阿明主动接手服务', '阿明 picked up the service', en],
    ['LINE進線', 'New conversation via LINE', en],
    ['當前客戶已自動分配給小美秘書', 'This customer was assigned to secretary 小美 automatically', en],
    ['給客戶發送了電子名片', 'Sent a business card to the customer', en],
    ['群组已解散', 'The group was dismissed', en],
    ['阿明邀請小美、機器人加入聊天', '阿明 invited 小美, Robot to the chat', en],
    ['小美加入聊天', '小美 joined the chat', en],
    ['小美、小華已被阿明移出了聊天室', '小美, 小華 removed from the chat by 阿明', en],
    ['小美已被移出了聊天室', '小美 removed from the chat', en],
    ['有成員已被移出了聊天室', 'A member was removed from the chat', en],
    ['小美退出了聊天', '小美 left the chat', en],
    ['小美退出聊天', '小美 left the group', en],
    ['阿明 將負責人轉移給 小美', '阿明 transferred ownership to 小美', en],
    ['小美已成為負責人', '小美 is now the owner', en],
    ['負責人已轉移', 'Ownership was transferred', en],
    ['已收回', 'Message recalled', en],
    ['已收回', '已收回', zhTW],
    ['我:已收回訊息', 'You recalled a message', en],
    ['王小明:已收回訊息', '王小明 recalled a message', en],
    ['機器人：已收回訊息', 'Robot recalled a message', en],
    ['已收回訊息', 'Message recalled', en],
    ['請不要收回這筆訂單', '請不要收回這筆訂單', en],
    ['[图片]', '[Image]', en],
    ['[文件] a.pdf', '[File] a.pdf', en],
    ['[未知] 其他', '[未知] 其他', en],
    ['Hello', 'Hello', en],
    ['', '', en],
  ])('%j → %j', (text, expected, t) => {
    expect(localizeSystemText(text, t)).toBe(expected);
  });

  it('splits a duration held inside a suffix name', () => {
    expect(localizeSystemText('機器人 服務時長 03:00結束服務', zhTW)).toBe('機器人結束服務 服務時長 03:00');
  });
});

describe('member ids and event texts', () => {
  it.each<[string, MessageTextContext, string]>([
    ['Asst_bot9', { memberInfoMap: members }, '小幫手'],
    ['Assst_x1 來了', { employeeDirectory: [{ accountId: 'Asst_x1', name: '員工甲' }] }, '員工甲 來了'],
    ['Asst_zz 與 Asst_bot9x', { memberInfoMap: members }, 'Asst_zz 與 Asst_bot9x'],
    ['邀請Asst_bot9加入聊天', { memberInfoMap: members }, '邀請小幫手加入聊天'],
    ['(.*) 不會出錯', { memberInfoMap: { '(.*)': { name: '括號' }, '[': { name: '方' } } }, '括號 不會出錯'],
  ])('%j', (text, context, expected) => {
    expect(replaceMemberIds(text, context)).toBe(expected);
  });

  it.each([
    ['SessionAutoTransfer', '當前客戶已自動分配給客服'],
    ['DistributeActive', '客服開始服務'],
    ['Timeout', '服務超時 結束服務'],
    ['RoomDismiss', '群組已解散'],
    ['toString', '系統消息'],
    ['', '系統消息'],
  ])('eventDefaultText(%j)', (name, text) => {
    expect(eventDefaultText(name)).toBe(text);
  });
});
