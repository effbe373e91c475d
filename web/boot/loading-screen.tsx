// The spinner shows before the application script, and with it the translation catalogue, has
// loaded: its text is fixed in the default interface language.
/* eslint-disable react/jsx-no-literals -- no catalogue can be relied on here (above) */
export const BOOT_LOADING_MESSAGE = '正在初始化數據層...';

export interface LoadingScreenProps {
  message?: string;
}

export function LoadingScreen({ message = '加載中...' }: LoadingScreenProps) {
  return (
    <div className="flex h-full w-full flex-col items-center justify-center gap-3 bg-background text-foreground">
      <div
        role="status"
        aria-label="加載中"
        className="h-10 w-10 animate-spin rounded-full border-4 border-muted border-t-primary"
      />
      <p className="text-sm">{message}</p>
      <p className="text-xs text-muted-foreground">首次啟動可能需要幾秒鐘</p>
    </div>
  );
}
