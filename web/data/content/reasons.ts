import { str, type Obj } from '@/utilities/json-values';

const REASON_TEXTS: Record<string, string> = {
  not_familiar: '此專業我不熟悉，請同事接手',
  previous_colleague: '給之前互動的同事接手',
  must_leave: '我有事必須離席',
  customer_complaint: '客戶抱怨，需要支援',
  too_busy: '忙碌中，需要同事接手服務',
};

/** A handover reason in words: the table applied to reasonText, then reason; else the raw text. */
export function reasonText(...sources: Obj[]): string | undefined {
  const raws: string[] = [];
  for (const key of ['reasonText', 'reason']) {
    for (const source of sources) {
      const raw = str(source[key]);
      if (!raw) continue;
      if (Object.prototype.hasOwnProperty.call(REASON_TEXTS, raw)) return REASON_TEXTS[raw];
      raws.push(raw);
    }
  }
  return raws[0];
}
