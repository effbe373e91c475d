// Motion tokens and the one way transitions are written from scripts.

export const durations = { fast: 150, normal: 200, slow: 300 } as const;
export const easings = {
  standard: 'cubic-bezier(0.4, 0, 0.2, 1)',
  decelerate: 'cubic-bezier(0, 0, 0.2, 1)',
} as const;

export type DurationName = keyof typeof durations;
export type EasingName = keyof typeof easings;

/** "opacity 200ms cubic-bezier(…), transform 200ms cubic-bezier(…)" for the given properties. */
export function transition(
  properties: string | readonly string[],
  duration: DurationName | number = 'normal',
  easing: EasingName = 'standard',
): string {
  const ms = typeof duration === 'number' ? duration : durations[duration];
  const list = typeof properties === 'string' ? [properties] : properties;
  return list.map((property) => `${property} ${ms}ms ${easings[easing]}`).join(', ');
}
