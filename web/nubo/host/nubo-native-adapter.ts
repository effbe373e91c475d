// What a mini-app asks of the desktop around it: a page in a new window, the developer tools, the position.
// Failures are answered as "not supported", never thrown at the mini-app.
import { currentWindow } from '@/framework';
import { isDesktopShell } from '@/shell/shell';
import { openExternally } from '@/utilities/open-path';
import type { NuboResult } from './nubo-result';

export interface NuboNativeAdapter {
  openWindow(params: Record<string, unknown>): Promise<NuboResult> | NuboResult;
  openDevTools(): Promise<NuboResult> | NuboResult;
  getCurrentPosition(): Promise<NuboResult>;
}

const TAG = '[NUBO]';
const notSupported = (method: string): NuboResult => ({ code: 'Nubo.NotSupport', msg: `${method} is not supported by current host` });

export const defaultNuboNativeAdapter: NuboNativeAdapter = {
  async openWindow(params) {
    const url = typeof params.url === 'string' ? params.url.trim() : '';
    if (!url) return { code: 'Nubo.InvalidParams', msg: 'url is required' };
    try {
      // Pages a mini-app names leave the program through the one allow-list of outside addresses.
      const opened = await openExternally(url);
      if (!opened.ok) throw new Error(opened.error);
      return { code: 'Nubo.OK', data: true };
    } catch (error) {
      console.warn(TAG, 'error openWindow', error);
      return notSupported('openWindow');
    }
  },
  async openDevTools() {
    try {
      if (!isDesktopShell()) throw new Error('openDevtools is not available');
      await currentWindow.openDevtools();
      return { code: 'Nubo.OK', data: true };
    } catch (error) {
      console.warn(TAG, 'error openDevTools', error);
      return notSupported('openDevTools');
    }
  },
  async getCurrentPosition() {
    const geolocation = typeof navigator !== 'undefined' ? navigator.geolocation : undefined;
    if (!geolocation) return notSupported('getCurrentPosition');
    try {
      const position = await new Promise<GeolocationPosition>((resolve, reject) => geolocation.getCurrentPosition(resolve, reject));
      return { code: 'Nubo.OK', data: { longitude: position.coords.longitude, latitude: position.coords.latitude } };
    } catch (error) {
      console.warn(TAG, 'error getCurrentPosition', error);
      return notSupported('getCurrentPosition');
    }
  },
};
