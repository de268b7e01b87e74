#pragma once

class RechargePanel;
class Submission;

// Connects the five "立即充值" buttons of the recharge frames to the
// submission: each click reads its frame's fields and hands them over.
void connectSubmitButtons(RechargePanel &panel, Submission &submission);
