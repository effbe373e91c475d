// Shown when the start-up failed, possibly before the translation catalogue was set up: its text is
// fixed in the default interface language.
/* eslint-disable react/jsx-no-literals -- no catalogue can be relied on here (above) */
import { CircleAlert } from 'lucide-react';
import { useState } from 'react';
import { Button } from '@/ui/button';

export interface InitFailureScreenProps {
  message: string;
  details?: string;
  onRetry?: () => void;
  collectLogSnapshot: () => Promise<string>;
  openDevtools: () => Promise<void>;
}

export function InitFailureScreen({ message, details, onRetry, collectLogSnapshot, openDevtools }: InitFailureScreenProps) {
  const [snapshot, setSnapshot] = useState<string | null>(null);
  const [collecting, setCollecting] = useState(false);

  const showDetails = async () => {
    setCollecting(true);
    try {
      await openDevtools();
      setSnapshot(await collectLogSnapshot());
    } finally {
      setCollecting(false);
    }
  };

  return (
    <div className="flex h-full w-full items-center justify-center overflow-auto bg-background p-6 text-foreground">
      <div className="flex w-full max-w-md flex-col items-center gap-4 text-center">
        <CircleAlert className="h-16 w-16 text-destructive" aria-hidden="true" />
        <h1 className="text-xl font-semibold">{message}</h1>
        {details ? (
          <div className="w-full rounded-md bg-muted p-3 text-left font-mono text-xs [overflow-wrap:anywhere] [word-break:break-all]">
            {details}
          </div>
        ) : null}
        {onRetry ? (
          <Button size="lg" className="w-full" onClick={onRetry}>
            重試
          </Button>
        ) : null}
        <Button size="lg" variant="outline" className="w-full" disabled={collecting} onClick={() => void showDetails()}>
          {collecting ? '載入日誌中...' : '查看詳細錯誤'}
        </Button>
        {snapshot !== null ? (
          <div className="w-full rounded-md bg-muted p-3 text-left" data-testid="init-failure-log-snapshot">
            <p className="mb-2 text-sm font-medium">日誌快照</p>
            <pre className="max-h-60 overflow-auto whitespace-pre-wrap break-all font-mono text-xs">{snapshot}</pre>
          </div>
        ) : null}
        <div className="w-full text-left text-xs text-muted-foreground">
          <p>如果問題持續，請檢查：</p>
          <p>1. 環境變量配置（.env.dev）</p>
          <p>2. 數據庫文件權限</p>
          <p>3. 瀏覽器控制台錯誤信息</p>
        </div>
      </div>
    </div>
  );
}
