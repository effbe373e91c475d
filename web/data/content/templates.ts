import { IMAGE_SCHEMES, LINK_SCHEMES, safeAddress } from './addresses';
import { lookupName, personName } from './names';
import { reasonText } from './reasons';
import type { BadgeTone, InterpretContext, TemplateAction, TemplateCard } from './types';
import { asObject, firstStr, isObj, pick, str, type Obj } from '@/utilities/json-values';

const label = (action: Obj) => firstStr(action.label, action.title, action.text, action.name);

function isVisibleTo(action: Obj, context: InterpretContext): boolean {
  const rules = asObject(action.privateData);
  if (!rules) return true;
  const listed = Array.isArray(rules.employeeIds) ? rules.employeeIds.map(str).filter(Boolean) : [];
  const me = [str(context.currentUserId), str(context.currentUserName)].filter(Boolean);
  const includesMe = listed.some((id) => me.includes(id));
  if (rules.visibilityType === 'IncludeEmployees') return includesMe;
  if (rules.visibilityType === 'ExcludeEmployees') return !includesMe;
  return true;
}

function processBadge(card: Obj, status: string): TemplateCard['statusBadge'] {
  let badge: { text: string; tone: BadgeTone } | undefined;
  if (status === 'Cancel') badge = { text: '已取消', tone: 'muted' };
  else if (['Complete', 'RobotMake', 'Make'].includes(status)) badge = { text: '已接手', tone: 'success' };
  const display = str(card.displayStatus);
  if (!display) return badge;
  const lower = display.toLowerCase();
  if (['cancel', 'cancelled', 'canceled'].includes(lower)) return { text: '已取消', tone: badge?.tone ?? 'muted' };
  if (['complete', 'completed', 'make', 'robotmake'].includes(lower)) return { text: '已接手', tone: badge?.tone ?? 'success' };
  return { text: display, tone: badge?.tone ?? 'muted' };
}

function processActions(card: Obj, context: InterpretContext): TemplateAction[] {
  const list = Array.isArray(card.actions) ? card.actions : [];
  const actions: TemplateAction[] = [];
  list.forEach((action, index) => {
    if (!isObj(action)) return;
    const text = label(action);
    if (!text || action.code !== 'EXECUTE_CARD_ACTION' || action.data === undefined || action.data === null) return;
    if (!isVisibleTo(action, context)) return;
    actions.push({
      id: `transfer-action-${index}`,
      text,
      label: text,
      code: 'EXECUTE_PROCESS_ACTION',
      data: JSON.stringify({ postbackData: action.data }),
    });
  });
  if (actions.length > 0) return actions;
  const sponsorId = str(card.sponsorId);
  const kind = sponsorId ? 'cancel' : 'accept';
  const data = sponsorId ? { kind, sponsorId } : { kind };
  const text = sponsorId ? '取消' : '接續';
  return [{ id: `transfer-${kind}`, text, label: text, code: 'TRANSFER_PROCESS_PENDING_ACTION', data: JSON.stringify(data) }];
}

/** The handover card: a process content whose text names the TransferStart event. */
export function processCard(content: Obj, context: InterpretContext): TemplateCard | undefined {
  if (str(content.type)?.toLowerCase() !== 'process') return undefined;
  const card = asObject(content.text);
  if (!card || card.event !== 'TransferStart') return undefined;
  const sponsor =
    personName(card.sponsorName) ?? lookupName(context, card.sponsorId) ?? lookupName(context, card.acceptorId) ?? '未知客服';
  const room = str(card.roomName) ?? '當前會話';
  const reason = reasonText(card) ?? '未提供';
  const status = str(card.status) ?? 'Start';
  const template: TemplateCard = {
    title: '服務換手',
    subtitle: `${sponsor} 提出了服務換手，${room} 需要接續處理。換手原因：${reason}。請團隊成員留意接續處理。`,
  };
  const badge = processBadge(card, status);
  if (badge) template.statusBadge = badge;
  if (status === 'Start') template.actions = processActions(card, context);
  return template;
}

function looksLikeCard(candidate: Obj): boolean {
  return (
    str(candidate.type)?.toLowerCase() === 'template' ||
    ['title', 'subTitle', 'subtitle', 'imageUrl', 'coverUrl'].some((key) => str(candidate[key]) !== undefined) ||
    Array.isArray(candidate.actions)
  );
}

function cardAction(action: unknown, index: number): TemplateAction | undefined {
  if (!isObj(action)) return undefined;
  const text = firstStr(action.title, action.label, action.text, action.name);
  if (!text) return undefined;
  const out: TemplateAction = { id: str(action.id) ?? `template-action-${index}`, text };
  const link = safeAddress(action.url ?? action.href, LINK_SCHEMES);
  if (link) {
    out.href = link;
    out.url = link;
  }
  for (const key of ['title', 'label', 'type', 'code'] as const) {
    const value = str(action[key]);
    if (value) out[key] = value;
  }
  if (action.data !== undefined) out.data = action.data;
  return out;
}

/** Any other card: the first of the content and its text, data and content objects that looks like one. */
export function generalCard(content: Obj): TemplateCard | undefined {
  const candidates = [content, asObject(content.text), asObject(content.data), asObject(content.content)];
  const card = candidates.find((c): c is Obj => !!c && looksLikeCard(c));
  const title = card ? str(card.title) : undefined;
  if (!card || !title) return undefined;
  const template: TemplateCard = { title };
  const subtitle = firstStr(card.subTitle, card.subtitle, card.text);
  if (subtitle) template.subtitle = subtitle;
  const description = str(card.description);
  if (description) template.description = description;
  const image = safeAddress(card.imageUrl, IMAGE_SCHEMES) ?? safeAddress(card.coverUrl, IMAGE_SCHEMES);
  if (image) template.imageUrl = image;
  const cover = safeAddress(card.coverUrl, IMAGE_SCHEMES);
  if (cover) template.coverUrl = cover;
  const orientation = pick([card], ['orientation', 'layout'])?.toLowerCase();
  if (orientation === 'horizontal' || orientation === 'vertical') template.orientation = orientation;
  const badge = asObject(card.statusBadge);
  const badgeText = badge ? str(badge.text) : undefined;
  if (badge && badgeText && (badge.tone === 'muted' || badge.tone === 'success')) template.statusBadge = { text: badgeText, tone: badge.tone };
  if (Array.isArray(card.actions)) {
    template.actions = card.actions.map(cardAction).filter((a): a is TemplateAction => a !== undefined);
  }
  return template;
}
