// The body of a settings page whose settings are still being read: grey blocks where its fields will stand, so
// the page's head and its parts show at once. The page keeps its save disabled meanwhile: nothing half-read is
// ever sent back.
export function FormSkeleton({ label, rows = 4, testId }: { label: string; rows?: number; testId: string }) {
  return (
    <div className="grid gap-3" role="status" aria-busy="true" aria-label={label} data-testid={testId}>
      {Array.from({ length: rows }, (_, i) => <div key={i} className="h-16 animate-pulse rounded-lg bg-slate-100" />)}
    </div>
  );
}
