// A grid of result rows, one line per cell.
import type { DbRow } from '@/transport/db-client';
import { cellText } from './cell-text';

export function ResultGrid({ columns, rows, empty, testId }: { columns: string[]; rows: DbRow[]; empty: string; testId: string }) {
  if (rows.length === 0) return <div className="p-4 text-sm text-slate-400" data-testid={`${testId}-empty`}>{empty}</div>;
  return (
    <div className="overflow-auto" data-testid={testId}>
      <table className="min-w-full border-collapse text-xs">
        <thead className="sticky top-0 bg-slate-100">
          <tr>
            {columns.map((column) => (
              <th key={column} className="whitespace-nowrap border-b border-slate-200 px-2 py-1 text-left font-medium text-slate-600">
                {column}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {rows.map((row, index) => (
            <tr key={index} className="odd:bg-white even:bg-slate-50">
              {columns.map((column) => (
                <td key={column} className="max-w-[320px] truncate whitespace-nowrap border-b border-slate-100 px-2 py-1 font-mono text-slate-800">
                  {cellText(row[column])}
                </td>
              ))}
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}
