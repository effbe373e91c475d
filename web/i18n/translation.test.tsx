import { render, screen } from '@testing-library/react';
import { I18nextProvider, useTranslation } from 'react-i18next';
import { describe, expect, it } from 'vitest';
import { createTranslationInstance } from './index';

describe('translation instance', () => {
  it('is ready as soon as it is created', () => {
    const i18n = createTranslationInstance('zh-TW');
    expect(i18n.isInitialized).toBe(true);
    expect(i18n.t('layout:sidebar.nav.messages')).toBe('訊息');
  });

  it.each([
    ['zh-TW', '確認'],
    ['zh-CN', '确认'],
    ['en', 'Confirm'],
  ] as const)('finds a key held only by common when asked in another namespace (%s)', (lng, text) => {
    const i18n = createTranslationInstance(lng);
    expect(i18n.t('actions.confirm', { ns: 'layout' })).toBe(text);
    expect(i18n.getFixedT(lng, 'devtools')('actions.cancel')).toBe(i18n.t('common:actions.cancel'));
  });

  it('shows the native mini-app view texts in Simplified Chinese', () => {
    const i18n = createTranslationInstance('zh-CN');
    expect(i18n.t('nubo:host.childWebviewLoading')).toBe('加载原生 Nubo 视图...');
    expect(i18n.t('nubo:host.loading')).toBe('加载 Nubo 应用...');
  });

  it.each([
    ['en', 1, '1 month'],
    ['en', 12, '12 months'],
    ['en', 0, '0 months'],
    ['zh-TW', 1, '1個月'],
    ['zh-CN', 1, '1个月'],
  ] as const)('writes a count of one in the singular only in English (%s, %i)', (lng, count, text) => {
    expect(createTranslationInstance(lng).t('tenant:robotSettingsPanel.purchase.durationMonths', { count })).toBe(text);
  });

  it('interpolates without escaping', () => {
    const i18n = createTranslationInstance('zh-TW');
    expect(i18n.t('common:desktopUpdate.currentVersion', { version: '1.0.4 <b>' })).toBe('目前版本 Ver 1.0.4 <b>');
  });

  it('never renders an interpolated value as markup', () => {
    const i18n = createTranslationInstance('zh-TW');
    function Probe() {
      const { t } = useTranslation('devtools');
      return <p data-testid="probe">{t('dbInspector.sql.error', { error: '<img src=x onerror="alert(1)">' })}</p>;
    }
    render(
      <I18nextProvider i18n={i18n}>
        <Probe />
      </I18nextProvider>,
    );
    const probe = screen.getByTestId('probe');
    expect(probe.textContent).toBe('錯誤：<img src=x onerror="alert(1)">');
    expect(probe.querySelector('img')).toBeNull();
  });
});
