// The text of an error for logs and the failure screen: its stack, else its message. WebKit's
// stacks list only the frames, so the name and message go in front when the stack lacks them.
export function errorText(error: Error): string {
  const { stack, message } = error;
  if (!stack) return message;
  if (stack.includes(message)) return stack;
  return `${error.name}: ${message}\n${stack}`;
}
