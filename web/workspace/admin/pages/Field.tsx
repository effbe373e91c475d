// A labelled form field of an administration page, with the problem that stops it from being saved.
import type { ReactNode } from 'react';

export function Field({ label, problem, children }: { label: string; problem?: string; children: ReactNode }) {
  return (
    <label className="flex flex-col gap-1 text-sm text-slate-700">
      <span>{label}</span>
      {children}
      {problem ? <span className="text-xs text-red-600" role="alert">{problem}</span> : null}
    </label>
  );
}
