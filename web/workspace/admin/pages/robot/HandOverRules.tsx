// "轉人工規則": each rule's switch opens its details. Counts take whole numbers from 0 to 100 (an emptied
// count is unset; anything else typed is not taken).
import { useTranslation } from 'react-i18next';
import { RobotSwitch } from './RobotSwitch';
import { typedCount, type CountField, type RobotSettings, type TextField } from './robot-settings-rules';

type Change = (patch: Partial<RobotSettings>) => void;
type Detail = { count: CountField; label: string } | { text: TextField; label: string };
type Flag = 'useSensitiveWords' | 'useGreetingQuestion' | 'useHandOverText' | 'useHandOverTextReply' | 'useCumulativeMissCount' | 'useContinuousMiss' | 'useSameQuestion' | 'useSameResponse';

const RULES: { flag: Flag; label: string; details: Detail[] }[] = [
  { flag: 'useSensitiveWords', label: 'sensitiveWords', details: [{ count: 'sensitiveWordsCount', label: 'sensitiveWordsCount' }, { text: 'sensitiveWordsReplyText', label: 'sensitiveWordsReply' }] },
  { flag: 'useGreetingQuestion', label: 'greetingQuestion', details: [{ text: 'greetingQuestionText', label: 'greetingQuestionText' }] },
  { flag: 'useHandOverText', label: 'handOverText', details: [{ text: 'handOverText', label: 'handOverTextContent' }] },
  { flag: 'useHandOverTextReply', label: 'handOverReply', details: [{ text: 'handOverTextReplyText', label: 'handOverReplyContent' }] },
  { flag: 'useCumulativeMissCount', label: 'cumulativeMiss', details: [{ count: 'cumulativeMissCount', label: 'cumulativeMissCount' }] },
  { flag: 'useContinuousMiss', label: 'continuousMiss', details: [{ count: 'continuousMissCount', label: 'continuousMissCount' }] },
  { flag: 'useSameQuestion', label: 'sameQuestion', details: [{ count: 'sameQuestionCount', label: 'sameQuestionCount' }] },
  { flag: 'useSameResponse', label: 'sameResponse', details: [{ count: 'sameResponseCount', label: 'sameResponseCount' }] },
];

export function HandOverRules({ settings, onChange }: { settings: RobotSettings; onChange: Change }) {
  const { t } = useTranslation('tenant');
  const label = (key: string) => t(`robotSettingsPanel.rules.${key}`);
  const detail = (d: Detail) =>
    'count' in d ? (
      <label key={d.count} className="flex items-center gap-2 text-sm text-slate-700">
        <span className="min-w-32">{label(d.label)}</span>
        <input
          className="w-20 rounded-md border px-2 py-1 text-sm"
          inputMode="numeric"
          value={settings[d.count] ?? ''}
          onChange={(e) => {
            const typed = typedCount(e.target.value);
            if (typed.ok) onChange({ [d.count]: typed.value });
          }}
          data-testid={`robot-${d.count}`}
        />
      </label>
    ) : (
      <label key={d.text} className="flex flex-col gap-1 text-sm text-slate-700">
        <span>{label(d.label)}</span>
        <textarea className="min-h-16 w-full rounded-md border px-2 py-1.5 text-sm" value={settings[d.text]} onChange={(e) => onChange({ [d.text]: e.target.value })} data-testid={`robot-${d.text}`} />
      </label>
    );
  return (
    <section className="grid gap-2">
      <h4 className="text-sm font-semibold text-slate-700">{label('title')}</h4>
      <p className="text-xs text-slate-500">{label('description')}</p>
      {RULES.map((rule) => (
        <RobotSwitch key={rule.flag} label={label(rule.label)} checked={settings[rule.flag]} onChange={(on) => onChange({ [rule.flag]: on })} testId={`robot-${rule.flag}`}>
          {rule.flag === 'useSensitiveWords' ? (
            <label className="flex items-center gap-2 text-sm text-slate-700">
              <input type="checkbox" checked={settings.useSensitiveWordsWarning} onChange={(e) => onChange({ useSensitiveWordsWarning: e.target.checked })} data-testid="robot-useSensitiveWordsWarning" />
              {label('sensitiveWordsWarning')}
            </label>
          ) : null}
          {rule.details.map(detail)}
        </RobotSwitch>
      ))}
    </section>
  );
}
