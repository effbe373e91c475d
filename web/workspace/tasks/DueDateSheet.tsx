// The due date picker of the task form: a sheet from the bottom with three wheels (year, month, day).
// "確定" keeps the day within the chosen month.
import * as Dialog from '@radix-ui/react-dialog';
import { cn } from '@/ui/cn';
import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { clampDay, daysInMonth, wheelYears } from './task-dates';
import { layer } from '@/ui/layers';

const ROW = 44;
const PAD = 88;

function Wheel({ values, value, suffix, onChange, testId }: { values: number[]; value: number; suffix: string; onChange(v: number): void; testId: string }) {
  const ref = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const index = values.indexOf(value);
    if (ref.current && index >= 0) ref.current.scrollTop = index * ROW;
  }, [value, values]);
  return (
    <div ref={ref} className="h-[220px] flex-1 overflow-y-auto" style={{ paddingTop: PAD, paddingBottom: PAD }} data-testid={testId}>
      {values.map((v) => (
        <button key={v} type="button" className={cn('block w-full text-center text-sm', v === value ? 'font-semibold text-indigo-600' : 'text-slate-500')} style={{ height: ROW }} onClick={() => onChange(v)} aria-pressed={v === value}>
          {v}{suffix}
        </button>
      ))}
    </div>
  );
}

export function DueDateSheet({ open, value, onOpenChange, onConfirm }: { open: boolean; value: Date | null; onOpenChange(open: boolean): void; onConfirm(day: Date): void }) {
  const { t } = useTranslation('tasks');
  const shown = value ?? new Date();
  const [year, setYear] = useState(shown.getFullYear());
  const [month, setMonth] = useState(shown.getMonth() + 1);
  const [day, setDay] = useState(shown.getDate());
  useEffect(() => {
    if (!open) return;
    const d = value ?? new Date();
    setYear(d.getFullYear());
    setMonth(d.getMonth() + 1);
    setDay(d.getDate());
  }, [open, value]);
  const years = wheelYears(shown.getFullYear());
  const months = Array.from({ length: 12 }, (_, i) => i + 1);
  const days = Array.from({ length: daysInMonth(year, month) }, (_, i) => i + 1);
  return (
    <Dialog.Root open={open} onOpenChange={onOpenChange}>
      <Dialog.Portal>
        <Dialog.Overlay className={cn(layer.dialog, 'fixed inset-0 bg-black/30')} />
        <Dialog.Content className={cn(layer.dialog, 'fixed inset-x-0 bottom-0 mx-auto w-full max-w-md rounded-t-xl bg-white p-4 shadow-xl')} aria-describedby="" data-testid="task-due-sheet">
          <div className="flex items-center justify-between pb-2">
            <Dialog.Close className="text-sm text-slate-500">{t('common:actions.cancel')}</Dialog.Close>
            <Dialog.Title className="text-sm font-medium">{t('form.fields.dueDate')}</Dialog.Title>
            <button type="button" className="text-sm font-medium text-indigo-600" onClick={() => onConfirm(new Date(year, month - 1, clampDay(year, month, day)))} data-testid="task-due-confirm">
              {t('form.picker.confirm')}
            </button>
          </div>
          <div className="flex gap-2">
            <Wheel values={years} value={year} suffix={t('form.picker.yearSuffix')} onChange={setYear} testId="task-due-years" />
            <Wheel values={months} value={month} suffix={t('form.picker.monthSuffix')} onChange={setMonth} testId="task-due-months" />
            <Wheel values={days} value={Math.min(day, days.length)} suffix={t('form.picker.daySuffix')} onChange={setDay} testId="task-due-days" />
          </div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
