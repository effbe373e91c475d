// Joins class lists the way the page should read them: conditions as clsx takes them, and when two
// classes set the same property (bg-white and bg-indigo-600), the later one wins, whatever order
// the generated style sheet happens to hold them in.
import { clsx, type ClassValue } from 'clsx';
import { twMerge } from 'tailwind-merge';

export function cn(...inputs: ClassValue[]): string {
  return twMerge(clsx(inputs));
}
