// The system's WebChat themes: each carries its colours as the widget's theme JSON text (`configJson`),
// the shadow and base font size nested as the widget reads them.
const theme = (values) => JSON.stringify({ ...values, boxShadow: { medium: values.shadow }, fontSize: { base: values.fontSize }, shadow: undefined });

export const WEBCHAT_THEMES = [
  {
    id: 'theme-1',
    name: '預設主題',
    configJson: theme({
      primaryColor: '#1890ff', backgroundColor: '#f5f7fa', headerBg: '#1890ff', headerTextColor: '#ffffff', footerBg: '#f0f5ff', customerBubbleBg: '#ffffff',
      customerBubbleText: '#1f2329', agentBubbleBg: '#1890ff', agentBubbleText: '#ffffff', bubbleRadius: '12', windowRadius: '16', shadow: '0 4px 12px rgba(0,0,0,0.12)', fontSize: '13px',
    }),
  },
  {
    id: 'theme-2',
    name: '深色主題',
    configJson: theme({
      primaryColor: '#722ed1', backgroundColor: '#1f1f1f', headerBg: '#141414', headerTextColor: '#f0f0f0', footerBg: '#262626', customerBubbleBg: '#303030',
      customerBubbleText: '#f0f0f0', agentBubbleBg: '#722ed1', agentBubbleText: '#ffffff', bubbleRadius: '8', windowRadius: '12', shadow: '0 12px 32px rgba(0,0,0,0.12)', fontSize: '14px',
    }),
  },
];

export const webchatTheme = (id) => WEBCHAT_THEMES.find((t) => t.id === id) ?? null;
