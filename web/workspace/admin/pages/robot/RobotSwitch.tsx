// One labelled on/off switch of the robot settings, with an optional line under its label.
import type { ReactNode } from 'react';

export function RobotSwitch({ label, hint, checked, onChange, testId, children }: { label: string; hint?: string; checked: boolean; onChange(on: boolean): void; testId: string; children?: ReactNode }) {
  return (
    <div className="rounded-md border p-3">
      <label className="flex items-center justify-between gap-3 text-sm text-slate-800">
        <span>
          {label}
          {hint ? <span className="block text-xs text-slate-500">{hint}</span> : null}
        </span>
        <input type="checkbox" role="switch" checked={checked} onChange={(e) => onChange(e.target.checked)} data-testid={testId} />
      </label>
      {checked && children ? <div className="mt-3 grid gap-3">{children}</div> : null}
    </div>
  );
}
