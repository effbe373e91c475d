import { describe, expect, it } from 'vitest';
import { measureChildWebviewBox, nuboChildWebviewLabel } from './child-webview-label';

describe('nuboChildWebviewLabel', () => {
  it.each([
    ['a b?c', 'nubo-child-a-b-c'],
    ['nubo-customer-card', 'nubo-child-nubo-customer-card'],
    ['app/1:x_y', 'nubo-child-app/1:x_y'],
    ['客户', 'nubo-child---'],
  ])('%s', (id, label) => expect(nuboChildWebviewLabel(id)).toBe(label));
});

describe('measureChildWebviewBox', () => {
  const element = (width: number, height: number) =>
    ({ getBoundingClientRect: () => ({ left: 10.5, top: 20, width, height }) }) as unknown as Element;
  it('gives the box in page pixels', () => expect(measureChildWebviewBox(element(300, 200))).toEqual({ x: 10.5, y: 20, width: 300, height: 200 }));
  it.each([[0, 200], [300, 0]])('counts a box of %i by %i as not measurable', (width, height) => expect(measureChildWebviewBox(element(width, height))).toBeNull());
});
